// Rows of cells normalised into a rectangular grid.
#include <gtest/gtest.h>

#include <string>

#include "html/TableGrid.h"

using namespace kf;

namespace {

// Cells as letters in order of appearance, with ":colspan,rowspan" when not 1,1.
TGridRows Rows(std::initializer_list<std::initializer_list<std::pair<int, int>>> spans) {
    TGridRows rows;
    int source = 0;
    for (const auto& row : spans) {
        rows.emplace_back();
        for (auto [cs, rs] : row) rows.back().push_back({cs, rs, source++});
    }
    return rows;
}

std::string Dump(const TGridRows& rows) {
    std::string out;
    for (const auto& row : rows) {
        if (!out.empty()) out += '|';
        for (const TGridCell& cell : row) {
            if (cell.Placeholder()) {
                out += '.';
                continue;
            }
            out += static_cast<char>('A' + cell.Source);
            if (cell.ColSpan != 1 || cell.RowSpan != 1)
                out += ':' + std::to_string(cell.ColSpan) + ',' + std::to_string(cell.RowSpan);
        }
    }
    return out;
}

TEST(TableGrid, SpansBecomePlaceholdersAndAreClamped) {
    const struct {
        const char* name;
        TGridRows rows;
        int cols;
        const char* grid;
    } cases[] = {
        {"a short row's last cell reaches the right edge", Rows({{{1, 1}, {1, 1}, {1, 1}}, {{1, 1}}}), 3,
         "ABC|D:3,1.."},
        {"a row span beyond the rows spans the rest", Rows({{{1, 5}, {1, 1}}, {{1, 1}}}), 2, "A:1,2B|.C"},
        {"a block of two by two", Rows({{{2, 2}, {1, 1}}, {{1, 1}}}), 3, "A:2,2.B|..C"},
        {"a wide cell widens the short row above it", Rows({{{1, 1}, {1, 1}}, {{5, 1}}}), 5, "AB:4,1...|C:5,1...."},
        {"a row span in the middle", Rows({{{1, 1}, {1, 2}, {1, 1}}, {{1, 1}, {1, 1}}}), 3, "AB:1,2C|D.E"},
    };
    for (const auto& c : cases) {
        TGridRows rows = c.rows;
        EXPECT_EQ(NormaliseGrid(rows), c.cols) << c.name;
        EXPECT_EQ(Dump(rows), c.grid) << c.name;
    }
}

}  // namespace
