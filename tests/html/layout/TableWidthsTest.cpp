// Column widths and row heights of tables from what their cells measured.
#include <gtest/gtest.h>

#include "html/TableWidths.h"

using namespace kf;

namespace {

using TRows = std::vector<std::vector<TCellWidths>>;
using TInts = std::vector<int>;

TCellWidths Cell(int column, int span, int min, int max, TWidthSpec spec = {}) {
    return {column, span, min, max, spec, 0};
}
constexpr TWidthSpec Abs(int px) { return {px, TWidthType::wtAbsolute}; }
constexpr TWidthSpec Pct(int tenths) { return {tenths, TWidthType::wtPercent}; }
constexpr TWidthSpec Rel(int weight) { return {weight, TWidthType::wtRelative}; }

TEST(TableWidths, ColumnMinimaAndMaximaWithSpacingPaddingAndSpans) {
    const struct {
        const char* name;
        int cols, spacing;
        std::vector<TWidthSpec> colSpecs;
        TRows rows;
        TInts min, max;
    } cases[] = {
        {"spacing and padding are part of a column", 2, 2, {}, {{Cell(0, 1, 10, 40), {1, 1, 5, 5, {}, 4}}},
         {12, 11}, {42, 11}},
        {"an absolute width raises both", 1, 0, {}, {{Cell(0, 1, 10, 40, Abs(60))}}, {60}, {60}},
        {"a span over two columns of no kind resets them to halves, the odd pixel to the left", 2, 0, {},
         {{Cell(0, 1, 10, 10), Cell(1, 1, 10, 10)}, {Cell(0, 2, 101, 101)}}, {51, 50}, {51, 50}},
        {"a span that fits changes nothing", 2, 0, {}, {{Cell(0, 1, 30, 60), Cell(1, 1, 30, 60)}, {Cell(0, 2, 50, 100)}},
         {30, 30}, {60, 60}},
        {"a span over weighted columns goes by weight", 2, 0, {},
         {{Cell(0, 1, 10, 10, Rel(1)), Cell(1, 1, 10, 10, Rel(3))}, {Cell(0, 2, 100, 100)}}, {25, 75}, {25, 75}},
        {"a span over percent columns goes by their spread", 2, 0, {},
         {{Cell(0, 1, 10, 30, Pct(200)), Cell(1, 1, 10, 70, Pct(200))}, {Cell(0, 2, 60, 100)}}, {20, 40}, {30, 70}},
        {"a span over percent columns without spread goes by percent", 2, 0, {},
         {{Cell(0, 1, 10, 10, Pct(100)), Cell(1, 1, 10, 10, Pct(300))}, {Cell(0, 2, 60, 60)}}, {20, 40}, {20, 40}},
        {"weighted COL widths keep their proportion", 2, 0, {Rel(1), Rel(2)},
         {{Cell(0, 1, 30, 30), Cell(1, 1, 30, 30)}}, {30, 60}, {30, 60}},
        {"an absolute COL width", 2, 0, {Abs(80)}, {{Cell(0, 1, 10, 10), Cell(1, 1, 10, 10)}}, {80, 10},
         {80, 10}},
    };
    for (const auto& c : cases) {
        const TTableColumns t = GetMinMaxWidths(c.cols, c.colSpecs, c.rows, c.spacing);
        EXPECT_EQ(t.MinWidths, c.min) << c.name;
        EXPECT_EQ(t.MaxWidths, c.max) << c.name;
    }
}

TEST(TableWidths, KindsArePromotedAndCounted) {
    const TRows rows{{Cell(0, 1, 1, 1, Rel(1)), Cell(1, 1, 1, 1, Pct(10)), Cell(2, 1, 1, 1)},
                     {Cell(0, 1, 1, 1, Pct(10)), Cell(1, 1, 1, 1, Rel(1)), Cell(2, 1, 1, 1, Abs(5))}};
    const TTableColumns t = GetMinMaxWidths(3, {}, rows, 0);
    EXPECT_EQ(t.ColumnSpecs, (std::vector{TWidthType::wtPercent, TWidthType::wtPercent, TWidthType::wtAbsolute}));
    EXPECT_EQ(t.Count(TWidthType::wtPercent), 2);
    EXPECT_EQ(t.Count(TWidthType::wtAbsolute), 1);
    EXPECT_EQ(t.Count(TWidthType::wtNone), 0);
}

TEST(TableWidths, TheWidthIsSharedByTheKindsTheColumnsAsk) {
    const struct {
        const char* name;
        TRows rows;
        int width;
        bool specified;
        TInts widths;
    } cases[] = {
        {"weights 1 and 3 split a specified width", {{Cell(0, 1, 14, 24, Rel(1)), Cell(1, 1, 14, 24, Rel(3))}}, 400,
         true, {100, 300}},
        {"the same table with room takes its maxima", {{Cell(0, 1, 14, 24, Rel(1)), Cell(1, 1, 14, 24, Rel(3))}}, 400,
         false, {24, 24}},
        {"narrower than the minima: the minima", {{Cell(0, 1, 300, 400), Cell(1, 1, 200, 300)}}, 100, true,
         {300, 200}},
        {"a percent column gets its share, the rest goes to the column of no kind",
         {{Cell(0, 1, 100, 200, Pct(500)), Cell(1, 1, 100, 800)}}, 1000, true, {500, 500}},
        {"columns of no kind below their maxima by their spread", {{Cell(0, 1, 10, 20), Cell(1, 1, 10, 40)}}, 40,
         true, {15, 25}},
        {"columns of no kind beyond their maxima by the maxima", {{Cell(0, 1, 10, 20), Cell(1, 1, 10, 40)}}, 120,
         true, {40, 80}},
        {"a wrapping text, a percent column and one short word",
         {{Cell(0, 1, 50, 300), Cell(1, 1, 30, 30, Pct(100)), Cell(2, 1, 40, 40)}}, 1000, true, {794, 100, 106}},
        {"absolute columns alone by their widths", {{Cell(0, 1, 0, 0, Abs(50)), Cell(1, 1, 0, 0, Abs(100))}}, 300,
         true, {100, 200}},
        {"empty columns of no kind share evenly", {{Cell(0, 1, 0, 0), Cell(1, 1, 0, 0), Cell(2, 1, 0, 0)}}, 300, true,
         {100, 100, 100}},
        {"weightless relative columns keep their width", {{Cell(0, 1, 10, 10, Rel(0)), Cell(1, 1, 10, 10, Rel(2))}},
         100, true, {10, 90}},
    };
    for (const auto& c : cases) {
        const int cols = static_cast<int>(c.rows[0].size());
        const TTableColumns t = GetMinMaxWidths(cols, {}, c.rows, 0);
        EXPECT_EQ(FindColumnWidths(t, c.width, c.specified), c.widths) << c.name;
    }
}

TRowHeightNeed Need(int min, int desired, bool spec = false) { return {min, desired, spec}; }

TEST(TableWidths, RowHeights) {
    const struct {
        const char* name;
        int rows, height;
        std::vector<std::vector<TRowHeightNeed>> needs;
        TInts heights;
    } cases[] = {
        {"too little height: the minima", 2, 15, {{Need(10, 30), Need(10, 50)}}, {10, 10}},
        {"between minima and desires", 2, 60, {{Need(10, 30), Need(10, 50)}}, {23, 37}},
        {"all specified: in proportion to the desires", 2, 100, {{Need(10, 20, true), Need(10, 60, true)}}, {25, 75}},
        {"all specified and desiring nothing: evenly", 3, 100, {{Need(0, 0, true), Need(0, 0, true), Need(0, 0, true)}},
         {33, 33, 34}},
        {"rows without a height share the rest", 3, 101, {{Need(0, 20, true), Need(0, 10), Need(0, 10)}},
         {20, 40, 41}},
        {"one row whose cells ask nothing fills the height", 1, 80, {{Need(0, 0)}}, {80}},
        {"a cell spanning two rows spreads what it lacks", 2, 0, {{Need(10, 10), Need(10, 10)}, {Need(35, 35)}},
         {17, 18}},
        {"a span past the last row is ignored", 2, 0, {{Need(10, 10), Need(10, 10)}, {Need(0, 0), Need(90, 90)}},
         {10, 10}},
    };
    for (const auto& c : cases) EXPECT_EQ(FindRowHeights(c.rows, c.height, 2, c.needs), c.heights) << c.name;
    EXPECT_TRUE(FindRowHeights(0, 100, 2, {}).empty());
}

}  // namespace
