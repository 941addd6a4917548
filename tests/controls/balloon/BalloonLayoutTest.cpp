#include <gtest/gtest.h>

#include "controls/TrayBalloon.h"

namespace kf {
namespace {

constexpr RECT WorkArea{0, 0, 1024, 738};
constexpr SIZE Screen{1024, 768};
constexpr SIZE Balloon{200, 80};

struct TPlacementCase {
    const char* Name;
    TBalloonAnchor Anchor;
    TBalloonTail Tail;
    POINT At;
};

// An icon in a taskbar along each edge, and icons elsewhere on the screen,
// which the tail points at from the side the screen leaves room on.
TEST(BalloonLayoutTest, TheTailPointsAtTheAnchorAndTheBalloonStaysOnTheScreen) {
    const TPlacementCase cases[] = {
        {"nothing to point at", {}, TBalloonTail::None, {824, 658}},
        {"taskbar at the bottom", {{900, 745, 916, 761}, true, ABE_BOTTOM}, TBalloonTail::BottomRight, {729, 672}},
        {"taskbar on the left", {{5, 600, 21, 616}, true, ABE_LEFT}, TBalloonTail::BottomLeft, {0, 526}},
        {"taskbar on top", {{900, 5, 916, 21}, true, ABE_TOP}, TBalloonTail::TopRight, {729, 9}},
        {"taskbar on the right, icon at the bottom", {{1010, 750, 1026, 766}, true, ABE_RIGHT},
         TBalloonTail::BottomRight, {824, 677}},
        {"top left of the screen", {{100, 100, 140, 120}, false}, TBalloonTail::TopLeft, {117, 114}},
        {"top right", {{900, 100, 940, 120}, false}, TBalloonTail::TopRight, {723, 113}},
        {"bottom left", {{100, 600, 140, 620}, false}, TBalloonTail::BottomLeft, {117, 523}},
        {"bottom right, pushed into the work area", {{1020, 700, 1060, 730}, false}, TBalloonTail::BottomRight,
         {824, 624}},
    };
    for (const TPlacementCase& c : cases) {
        TBalloonTail tail = ChooseBalloonTail(c.Anchor, WorkArea);
        EXPECT_EQ(tail, c.Tail) << c.Name;
        POINT at = PlaceBalloon(Balloon, tail, c.Anchor, WorkArea, Screen);
        EXPECT_EQ(at.x, c.At.x) << c.Name;
        EXPECT_EQ(at.y, c.At.y) << c.Name;
    }
}

TEST(BalloonLayoutTest, PartsMakeRoomForTheIconTheTailAndTheCloseButton) {
    const SIZE close{16, 16};
    TBalloonLayout below = LayOutBalloon({120, 14}, {350, 42}, true, close, TBalloonTail::BottomRight);
    EXPECT_EQ(below.Icon.left, 10);
    EXPECT_EQ(below.Icon.top, 10);
    EXPECT_EQ(below.Title.left, 30);
    EXPECT_EQ(below.Title.top, 11);
    EXPECT_EQ(below.Text.top, 11 + 14 + 8);
    EXPECT_EQ(below.Size.cx, 370);
    EXPECT_EQ(below.Size.cy, below.Text.bottom + 31);
    EXPECT_EQ(below.Close.right, 364);
    EXPECT_EQ(below.Close.top, 6);

    TBalloonLayout above = LayOutBalloon({120, 14}, {350, 42}, false, close, TBalloonTail::TopLeft);
    EXPECT_EQ(above.Title.left, 10);
    EXPECT_EQ(above.Title.top, 32);
    EXPECT_EQ(above.Close.top, 27);
    EXPECT_EQ(above.Size.cy, above.Text.bottom + 10);

    // A long title and no text: the close button still fits beside the title.
    TBalloonLayout titleOnly = LayOutBalloon({500, 14}, {0, 0}, true, close, TBalloonTail::None);
    EXPECT_EQ(titleOnly.Size.cx, 530 + 16 + 11);
    EXPECT_GE(titleOnly.Close.left, titleOnly.Title.right);
}

TEST(BalloonLayoutTest, TheRegionIsTheBodyWithItsTail) {
    const SIZE size{200, 100};
    struct TCase {
        TBalloonTail Tail;
        POINT Inside, Outside;
    } cases[] = {
        {TBalloonTail::BottomLeft, {21, 95}, {179, 95}},
        {TBalloonTail::BottomRight, {178, 95}, {21, 95}},
        {TBalloonTail::TopLeft, {21, 5}, {179, 5}},
        {TBalloonTail::TopRight, {178, 5}, {21, 5}},
        {TBalloonTail::None, {100, 98}, {0, 0}},
    };
    for (const TCase& c : cases) {
        HRGN region = BalloonRegion(size, c.Tail);
        EXPECT_TRUE(PtInRegion(region, c.Inside.x, c.Inside.y)) << static_cast<int>(c.Tail);
        EXPECT_FALSE(PtInRegion(region, c.Outside.x, c.Outside.y)) << static_cast<int>(c.Tail);
        DeleteObject(region);
    }
}

TEST(BalloonLayoutTest, TheAeroGradientRunsFromWhiteToPaleBlue) {
    EXPECT_EQ(BalloonGradientBand(0, 100), RGB(255, 255, 255));
    EXPECT_EQ(BalloonGradientBand(99, 100), RGB(234, 235, 244));
    EXPECT_EQ(BalloonGradientBand(1, 3), RGB(244, 245, 249));  // halves away from white
    EXPECT_EQ(BalloonGradientBand(0, 1), RGB(255, 255, 255));
}

}  // namespace
}  // namespace kf
