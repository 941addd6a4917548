// The scroll bars a document needs and the widths it is laid out at.
#include <gtest/gtest.h>

#include <vector>

#include "html/ViewerLayout.h"

using namespace kf;

namespace {

constexpr int kBar = 16;

TViewGeometry Geometry(TScrollStyle bars, bool showV = false) {
    return {.Width = 204, .Height = 104, .BorderTotal = 4, .BarWidth = kBar, .Bars = bars, .ShowVScroll = showV};
}

// A document of Area pixels of text: the narrower, the taller; the widest
// content a fixed width.
struct TFakeDocument {
    int Area = 0, Wide = 0;
    std::vector<int> Widths;
    TLaidOutSize operator()(int width, int) {
        Widths.push_back(width);
        return {(Area + width - 1) / width, Wide};
    }
};

}  // namespace

TEST(ViewArea, BarsFollowTheContentAndTheScrollStyle) {
    using S = TScrollStyle;
    struct TCase {
        S bars;
        bool showV;
        int contentW, contentH;
        bool horz, vert;
        int width, height;
    } cases[] = {
        {S::ssBoth, false, 200, 100, false, false, 200, 100},
        {S::ssBoth, false, 184, 101, false, true, 184, 100},
        {S::ssBoth, true, 10, 10, false, true, 184, 100},
        {S::ssBoth, false, 201, 84, true, false, 200, 84},
        // The horizontal bar takes height that the text then misses.
        {S::ssBoth, false, 201, 95, true, true, 184, 84},
        {S::ssVertical, false, 900, 900, false, true, 184, 100},
        {S::ssHorizontal, false, 900, 900, true, false, 200, 84},
        {S::ssNone, false, 900, 900, false, false, 200, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.bars) << " " << c.contentW << "x" << c.contentH);
        const TViewArea a = ComputeViewArea(Geometry(c.bars, c.showV), c.contentW, c.contentH);
        EXPECT_EQ(a.HorzBar, c.horz);
        EXPECT_EQ(a.VertBar, c.vert);
        EXPECT_EQ(a.Width, c.width);
        EXPECT_EQ(a.Height, c.height);
        EXPECT_EQ(a.Inset, 2);
    }
}

// The balance chooses the first width tried; a wrong guess costs a second
// layout, a document that changes its mind at the narrow width a third.
TEST(ViewLayout, TheBalanceChoosesTheFirstWidthAndTheLastLayoutStands) {
    struct TCase {
        int balance, area;
        std::vector<int> widths;
        bool vert;
        int balanceAfter;
    } cases[] = {
        {0, 200 * 50, {184, 200}, false, -1},         // short: no bar, full width
        {0, 200 * 300, {184}, true, 1},               // over twice the height: no check
        {0, 184 * 150, {184, 200, 184}, true, 1},     // needs the bar, not twice as tall
        {-1, 200 * 50, {200}, false, -2},
        {-1, 200 * 150, {200, 184}, true, 0},
        {-1, 200 * 100 - 1, {200}, false, -2},  // exactly as tall as the view
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " " << c.area);
        VerticalBarBalance() = c.balance;
        TFakeDocument document{c.area, 100, {}};
        TLaidOutSize laidOut;
        const TViewArea a = LayoutForBars(Geometry(TScrollStyle::ssBoth), std::ref(document), laidOut);
        EXPECT_EQ(document.Widths, c.widths);
        EXPECT_EQ(a.VertBar, c.vert);
        EXPECT_EQ(a.Width, c.vert ? 184 : 200);
        EXPECT_EQ(VerticalBarBalance(), c.balanceAfter);
    }
    VerticalBarBalance() = 0;
}

TEST(ViewLayout, ShowVScrollLaysOutNarrowAndLeavesTheBalance) {
    for (int balance : {-3, 3}) {
        VerticalBarBalance() = balance;
        TFakeDocument document{200 * 10, 100, {}};
        TLaidOutSize laidOut;
        const TViewArea a = LayoutForBars(Geometry(TScrollStyle::ssBoth, true), std::ref(document), laidOut);
        EXPECT_EQ(document.Widths, std::vector<int>{184});
        EXPECT_TRUE(a.VertBar);
        EXPECT_EQ(VerticalBarBalance(), balance);
    }
    VerticalBarBalance() = 0;
}

TEST(ViewLayout, WideContentGetsTheHorizontalBarAndIsCappedAt6000) {
    TFakeDocument document{200 * 10, 9000, {}};
    TLaidOutSize laidOut;
    const TViewArea a = LayoutForBars(Geometry(TScrollStyle::ssHorizontal), std::ref(document), laidOut);
    EXPECT_EQ(document.Widths, std::vector<int>{200});
    EXPECT_TRUE(a.HorzBar);
    EXPECT_EQ(laidOut.ScrollWidth, kMaxScrollWidth);
}
