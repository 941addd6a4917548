#pragma once
// A table's rows of cells normalised into a rectangular grid: every cell
// spanning more than one column or row is followed by placeholders for the
// places it covers, spans are clamped to the grid, and short rows are
// widened by their last cell.
#include <vector>

namespace kf {

struct TGridCell {
    int ColSpan = 1, RowSpan = 1;  // placeholders: column span 0, row span 0 below their cell
    int Source = -1;               // the caller's cell; -1 for a placeholder

    bool Placeholder() const { return Source < 0; }
};
using TGridRows = std::vector<std::vector<TGridCell>>;

// Returns the number of columns.
int NormaliseGrid(TGridRows& rows);

}  // namespace kf
