#pragma once
// A printed table repeats its head at the top and its foot at the bottom of
// every page it crosses. The table tells the page loop through its part
// record which part is printed next and where that part lies.
#include <windows.h>

#include <functional>

#include "html/HtmlPrintPage.h"

namespace kf {

enum TTablePart : int {
    tpNormal = 0, tpHead = 1, tpFirstBody = 2, tpSecondBody = 3, tpBodyAfterFoot = 4, tpFoot = 5,
};

struct TTablePartRec {
    int TablePart = tpNormal;
    int PartStart = 0;   // document y of the part (less one for body continuations)
    int PartHeight = 0;
    int FootHeight = 0;  // room kept for the foot below a body part
};

// What the table measured in its last arrangement.
struct TPrintedTable {
    int Y = 0;             // its top in the document
    int BoxHeight = 0;
    int CellSpacing = 0;
    int BorderTop = 0, BorderBottom = 0;
    int HeaderHeight = 0, HeaderRowCount = 0;
    int FooterHeight = 0, FootStartRow = -1, FootOffset = 0;
    int FirstBodyRowHeight = 0;
    int RowCount = 0;
    int BodyBreak = 0;
    TTablePartRec Part;
};

// Paints rows [First, Last) from Y; the rows stop or are cut at the page
// bottom, which may move up to where they were cut.
using TPaintRows = std::function<void(int first, int last, int y, int& pageBottom)>;

// One step of printing a table that has a head or a foot and a body.
void PrintTableParts(TPrintedTable& table, TPrintPage& page, const TPaintRows& paintRows);

}  // namespace kf
