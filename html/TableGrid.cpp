#include "html/TableGrid.h"

#include <algorithm>

namespace kf {

namespace {

int Longest(const TGridRows& rows) {
    size_t longest = 0;
    for (const auto& row : rows) longest = std::max(longest, row.size());
    return static_cast<int>(longest);
}

int Remaining(const TGridRows& rows, size_t r) { return static_cast<int>(rows.size() - r); }

void Pad(std::vector<TGridCell>& row, size_t count) {
    while (row.size() < count) row.push_back({0, 0, -1});
}

// Placeholders after every cell for the further columns it spans.
void SpreadColumns(TGridRows& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
        auto& row = rows[r];
        for (size_t c = row.size(); c-- > 0;) {
            if (row[c].Placeholder()) continue;
            row[c].RowSpan = std::clamp(row[c].RowSpan, 1, Remaining(rows, r));
            const TGridCell placeholder{0, row[c].RowSpan, -1};
            row.insert(row.begin() + static_cast<long>(c) + 1, std::max(row[c].ColSpan, 1) - 1, placeholder);
        }
    }
}

// Placeholders in the rows below a cell for the further rows it spans.
void SpreadRows(TGridRows& rows) {
    for (int c = 0; c < Longest(rows); ++c)
        for (size_t r = 0; r < rows.size(); ++r) {
            if (c >= static_cast<int>(rows[r].size())) continue;
            TGridCell& cell = rows[r][c];
            cell.RowSpan = std::min(cell.RowSpan, Remaining(rows, r));
            for (size_t below = r + 1; below < r + cell.RowSpan; ++below) {
                Pad(rows[below], c);
                rows[below].insert(rows[below].begin() + c, TGridCell{0, 0, -1});
            }
        }
}

// A short row's last cell reaches out to the last column, with the rows it spans.
void WidenShortRows(TGridRows& rows, int numCols) {
    for (size_t r = 0; r < rows.size(); ++r) {
        auto& row = rows[r];
        const int missing = numCols - static_cast<int>(row.size());
        if (missing <= 0) continue;
        int last = static_cast<int>(row.size()) - 1;
        while (last >= 0 && row[last].ColSpan <= 0) --last;
        if (last < 0 || last + row[last].ColSpan != static_cast<int>(row.size())) continue;
        const int span = row[last].RowSpan;
        row[last].ColSpan += missing;
        Pad(row, numCols);
        for (int i = 0; i < missing; ++i) row[row.size() - 1 - i].RowSpan = span;
        for (size_t below = r + 1; below < r + std::max(span, 1) && below < rows.size(); ++below)
            Pad(rows[below], rows[below].size() + missing);
        r += std::max(span, 1) - 1;
    }
}

}  // namespace

int NormaliseGrid(TGridRows& rows) {
    SpreadColumns(rows);
    SpreadRows(rows);
    const int numCols = Longest(rows);
    WidenShortRows(rows, numCols);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            TGridCell& cell = rows[r][c];
            cell.ColSpan = std::min(cell.ColSpan, numCols - static_cast<int>(c));
            cell.RowSpan = std::min(cell.RowSpan, Remaining(rows, r));
        }
    return numCols;
}

}  // namespace kf
