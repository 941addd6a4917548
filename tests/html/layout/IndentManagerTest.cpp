// Free space beside floats: edges, float placement and the bottoms used to clear.
#include <gtest/gtest.h>

#include "html/IndentManager.h"

using namespace kf;

namespace {

const int kOwner = 1;

// A cell 500 wide whose container records are pushed, as a cell does.
struct TCell {
    TIndentManager m;
    TCell(int offset = 0) {
        m.Init(offset, 500);
        m.CurrentOwner = &kOwner;
        m.PushLeftEdge(0, 0);
        m.PushRightEdge(500, 0);
    }
};

TEST(IndentManager, EmptyManagerGivesTheWholeWidth) {
    TIndentManager m;
    m.Init(0, 500);
    EXPECT_EQ(m.LeftOffsetAt(123), 0);
    EXPECT_EQ(m.RightOffsetAt(123), 500);
    EXPECT_EQ(m.FloatsBottom(), 0);
    int left = -5, right = -5;
    m.SideBottoms(left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    EXPECT_EQ(m.NextFloatEnd(40), 40);
}

TEST(IndentManager, FloatNarrowsItsRangeOnlyBottomExclusive) {
    TCell cell(30);
    TIndentManager& m = cell.m;
    m.AddLeftFloat(10, 60, 120);
    m.AddRightFloat(20, 80, 100);
    const struct {
        int y, left, right;
    } cases[] = {{9, 0, 500}, {10, 120, 500}, {20, 120, 400}, {59, 120, 400}, {60, 0, 400}, {80, 0, 500}};
    for (const auto& c : cases) {
        EXPECT_EQ(m.LeftOffsetAt(c.y), c.left) << c.y;
        EXPECT_EQ(m.RightOffsetAt(c.y), c.right) << c.y;
        EXPECT_EQ(m.LeftEdgeAt(c.y), c.left + 30) << c.y;
    }
    int left = 0, right = 0;
    m.SideBottoms(left, right);
    EXPECT_EQ(left, 61);
    EXPECT_EQ(right, 81);
    EXPECT_EQ(m.NextFloatEnd(20), 60);
    EXPECT_EQ(m.NextFloatEnd(60), 80);
    EXPECT_EQ(m.FloatsBottom(), 80);
}

TEST(IndentManager, OnlyTheCurrentOwnersRecordsCountAndPopsRestoreTheEnclosingEdge) {
    TCell cell;
    TIndentManager& m = cell.m;
    const int block = 2;
    m.CurrentOwner = &block;
    const int left = m.PushLeftEdge(40, 100);
    const int right = m.PushRightEdge(300, 100);
    m.AddLeftFloat(120, 140, 20);  // between push and pop: the indices stay valid
    EXPECT_EQ(m.LeftOffsetAt(50), 40);  // the fallback, whatever the y range
    EXPECT_EQ(m.LeftOffsetAt(130), 60);
    EXPECT_EQ(m.RightOffsetAt(150), 300);
    m.CurrentOwner = &kOwner;  // the block's records no longer count
    EXPECT_EQ(m.LeftOffsetAt(150), 0);
    EXPECT_EQ(m.RightOffsetAt(150), 500);
    m.CurrentOwner = &block;
    m.PopLeftEdge(left);
    m.PopRightEdge(right);
    m.CurrentOwner = &kOwner;
    EXPECT_EQ(m.LeftOffsetAt(150), 0);
    EXPECT_EQ(m.LeftOffsetAt(130), 60);  // the float outlives its container's records
}

TEST(IndentManager, PlacingFloats) {
    // Left float 0..200 until y 50; right float 300..500 until y 90.
    const struct {
        const char* name;
        bool left;
        int y, width, lineUsed, lineHeight;
        int x, newY;
    } cases[] = {
        {"fits on the line", true, 10, 80, 0, 20, 200, 10},
        {"fits after what the line used", false, 10, 80, 20, 20, 220, 10},
        {"below the current line, at the x of the given y", true, 30, 100, 60, 20, 200, 50},
        {"at the first float bottom that gives room", true, 10, 200, 50, 20, 0, 50},
        {"right side at the first bottom", false, 10, 250, 0, 0, 50, 50},
        {"wider than the cell: below every float at the owner's edge", true, 10, 600, 0, 0, 0, 90},
        {"right, wider than the cell", false, 10, 600, 0, 0, -100, 90},
    };
    for (const auto& c : cases) {
        TCell cell;
        cell.m.AddLeftFloat(0, 50, 200);
        cell.m.AddRightFloat(0, 90, 200);
        int y = c.y;
        const int x = c.left ? cell.m.PlaceLeftFloat(y, c.width, c.lineUsed, c.lineHeight)
                             : cell.m.PlaceRightFloat(y, c.width, c.lineUsed, c.lineHeight);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.newY) << c.name;
    }
}

}  // namespace
