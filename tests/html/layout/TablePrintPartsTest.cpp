// A printed table with a head and a foot over page breaks.
#include <gtest/gtest.h>

#include <vector>

#include "html/TablePrintParts.h"

using namespace kf;

namespace {

struct TPainted {
    int first, last, y, pageBottom;
    bool operator==(const TPainted&) const = default;
};

struct TPrinting {
    TPrintedTable table;
    TPrintPage page;
    std::vector<TPainted> painted;
    int cutAt = 0;  // rows cut there move the page bottom up

    TPrinting() {
        table.Y = 100;
        table.BoxHeight = 1000;
        table.CellSpacing = 2;
        table.BorderTop = table.BorderBottom = 1;
        table.HeaderHeight = 30, table.HeaderRowCount = 1;
        table.FooterHeight = 20, table.FootStartRow = 9, table.FootOffset = 950;
        table.FirstBodyRowHeight = 40;
        table.RowCount = 10;
        page.PageBottom = 700, page.PageHeight = 1000;
        page.Clip = {0, 0, 800, 700};
    }
    void Step() {
        PrintTableParts(table, page, [&](int first, int last, int y, int& pageBottom) {
            painted.push_back({first, last, y, pageBottom});
            if (cutAt) pageBottom = cutAt;
        });
    }
};

TEST(TablePrintParts, ATableThatFitsPrintsOnce) {
    TPrinting p;
    p.table.BoxHeight = 500;
    p.Step();
    EXPECT_EQ(p.painted, (std::vector<TPainted>{{0, 10, 100, 700}}));
    EXPECT_EQ(p.page.PrintingTable, nullptr);
    EXPECT_EQ(p.table.Part.TablePart, tpNormal);
    EXPECT_EQ(p.page.PartInUse, &p.table.Part);
}

TEST(TablePrintParts, ATableWhoseStartDoesNotFitMovesToTheNextPage) {
    TPrinting p;
    p.table.Y = 650;  // head, first row and foot need 90 below it
    p.Step();
    EXPECT_TRUE(p.painted.empty());
    EXPECT_TRUE(p.page.PageShortened);
    EXPECT_EQ(p.page.PageBottom, 651);
}

TEST(TablePrintParts, TheFootIsReservedOnEveryPageAndTheHeadRepeats) {
    TPrinting p;
    p.cutAt = 640;
    p.Step();
    ASSERT_EQ(p.painted.size(), 1u);
    EXPECT_EQ(p.painted[0].pageBottom, 700 - 20 - 2 - 1 - 5);  // foot, spacing, border and 5
    EXPECT_EQ(p.table.BodyBreak, 640);
    EXPECT_EQ(p.table.Part.TablePart, tpFoot);
    EXPECT_EQ(p.table.Part.PartStart, 1050);
    EXPECT_EQ(p.table.Part.PartHeight, 4 + 20 + 1);

    p.Step();  // the foot at the bottom of the page, then the head on the next
    EXPECT_EQ(p.painted.back(), (TPainted{9, 10, 1050, 640}));
    EXPECT_EQ(p.table.Part.TablePart, tpHead);
    EXPECT_EQ(p.table.Part.PartStart, 99);
    EXPECT_EQ(p.table.Part.PartHeight, 31);

    p.Step();
    EXPECT_EQ(p.painted.back(), (TPainted{0, 1, 100, 640}));
    EXPECT_EQ(p.table.Part.TablePart, tpFirstBody);
    EXPECT_EQ(p.table.Part.PartStart, 639);
    EXPECT_EQ(p.table.Part.FootHeight, 2 + 20 + 1);
}

TEST(TablePrintParts, AHeadWithoutFootAsksForTheHeadThenTheBody) {
    TPrinting p;
    p.table.FooterHeight = 0, p.table.FootStartRow = -1;
    p.Step();
    EXPECT_EQ(p.painted[0].pageBottom, 700 - 2 - 1 - 5);
    EXPECT_EQ(p.table.Part.TablePart, tpHead);
    p.Step();
    EXPECT_EQ(p.table.Part.TablePart, tpFirstBody);

    p.page.PageBottom = 2000;  // the rest fits on this page
    p.Step();
    EXPECT_EQ(p.table.Part.TablePart, tpNormal);
    EXPECT_EQ(p.painted.back(), (TPainted{0, 10, 100, 2000}));
}

}  // namespace
