#pragma once
// The page being printed, as the page loop and the sections that decide
// where a page ends share it: the document y where the page ends (a line,
// a row or a block that should stay whole moves it up and goes to the next
// page), and the table whose head and foot are repeated.
#include <windows.h>

namespace kf {

class TBlock;
struct TPrintedTable;
struct TTablePartRec;

struct TPrintPage {
    int PageBottom = 0;
    int PageHeight = 0;  // of the text area: what fits on an empty page
    int ScrollTop = 0;
    RECT Clip{};
    // The page end was moved up already: a line crossing it is painted.
    bool PageShortened = false;
    // Nothing has been painted on this page yet.
    bool FirstPageItem = true;
    // A block ended the page before itself: the block after it waits too.
    bool SkipRest = false;
    // Pages are counted, not drawn.
    bool NoOutput = false;
    // Background pictures are printed, block colours too with TableBackgrounds;
    // cells' colours with TableBackgrounds.
    bool Backgrounds = false, TableBackgrounds = false;
    bool MonochromeBlack = false;
    int TableNestLevel = 0;
    const TPrintedTable* PrintingTable = nullptr;
    TTablePartRec* PartInUse = nullptr;

    // A paint of the document starts: the page ends at the clip's bottom.
    void StartPaint(int scrollTop, const RECT& clip);
    // Moves the page end up to Y; a later end is kept.
    void EndPageAt(int y);
};

// Whether a text line from document Y, FullHeight tall, is painted on the
// page: a line that would cross the page end starts the next page (the
// page end moves up to it) unless it is as tall as the clip, the page end
// was moved already or the line is in an absolutely positioned block. A
// line above the clip (an earlier page) is not painted either.
bool PrintedLineShows(int& pageBottom, bool pageShortened, const RECT& clip, int scrollTop, int y, int fullHeight,
                      bool ownerAbsolute);

// A block's page-break wishes and its place, before it paints.
struct TBlockBreak {
    bool Before = false, After = false, KeepIntact = false;
    int Top = 0;  // PaintTop
    int MarginTop = 0;
    int PaintHeight = 0;
    int Bottom = 0;  // PaintTop + BoxHeight
    bool Table = false;  // a table's block
    bool TableHeadOrFoot = false;
    const TPrintedTable* TableParts = nullptr;
    int TableStart = 0;  // height of the head, the foot and the first body row
    int CellSpacing = 0;
};

// True when the block is not painted on this page (the page ends above
// it); a page-break-after ends the page below it.
bool BlockStartsNextPage(TPrintPage& page, const TBlockBreak& block);
// The wishes and place of a laid-out block.
TBlockBreak PrintBreakOf(TBlock& block);

// A table row from Y: true when it is painted; a row of 100 pixels or less
// that crosses the page end moves whole to the next page.
bool PrintedRowShows(TPrintPage& page, int y, int spanHeight);

}  // namespace kf
