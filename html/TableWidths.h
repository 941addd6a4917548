#pragma once
// The column widths of a table from its cells' content widths and the widths
// its COL elements and cells ask for, and the row heights from its cells' heights. Headless:
// the table hands in what its cells measured.
#include <array>
#include <vector>

#include "html/DocumentBasics.h"

namespace kf {

// A cell as the width algorithm sees it: where it sits in the normalised
// grid, what its content measured, and the width it asks for.
struct TCellWidths {
    int Column = 0;
    int ColSpan = 1;
    int MinWidth = 0, MaxWidth = 0;  // of the content
    TWidthSpec Spec;                 // percents in tenths, relative: the weight
    int HorzExtra = 0;               // padding and borders of both sides
};

struct TTableColumns {
    std::vector<int> MinWidths, MaxWidths, Percents, Multis;
    std::vector<TWidthType> ColumnSpecs;
    std::array<int, 4> CountsPerType{};  // by TWidthType

    int Count(TWidthType kind) const { return CountsPerType[static_cast<int>(kind)]; }
};

// Minimum and maximum widths of NumCols columns: the widths COL elements ask first,
// then the cells by span length; each width includes one CellSpacing.
TTableColumns GetMinMaxWidths(int numCols, const std::vector<TWidthSpec>& colSpecs,
                              const std::vector<std::vector<TCellWidths>>& rows, int cellSpacing);

// The final column widths for Width (the table's width less one CellSpacing).
std::vector<int> FindColumnWidths(const TTableColumns& columns, int width, bool widthSpecified);

// What the rows of one span length report about their cells' heights.
struct TRowHeightNeed {
    int MinHeight = 0, DesiredHeight = 0;  // CellSpacing included
    bool HasSpec = false;
};
// The row heights for Height (the available height less one CellSpacing).
// Needs[s - 1][i] is what row i's cells of row span s need; a span of s
// rows from row i is ignored where i + s exceeds RowCount.
std::vector<int> FindRowHeights(int rowCount, int height, int cellSpacing,
                                const std::vector<std::vector<TRowHeightNeed>>& needs);

}  // namespace kf
