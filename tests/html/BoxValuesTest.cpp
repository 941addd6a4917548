// Box values in pixels and the placement of background tiles.
#include <gtest/gtest.h>

#include "html/BoxValues.h"
#include "html/StylePars.h"
#include "html/StyleProperties.h"

using namespace kf;

namespace {

TVMarginArray BoxOf(const wchar_t* style) {
    TProperties props;
    ParseStyleAttrText(style, props);
    TVMarginArray vm;
    props.CopyBoxValues(vm, false);
    return vm;
}

TEST(BoxValues, BackgroundPosition) {
    const struct {
        const wchar_t* position;
        TBgPlaceKind x;
        int xValue;
        TBgPlaceKind y;
        int yValue;
    } cases[] = {
        {L"right bottom", bgpRight, 0, bgpBottom, 0}, {L"bottom right", bgpRight, 0, bgpBottom, 0},
        {L"center left", bgpLeft, 0, bgpCenter, 0},  {L"left center", bgpLeft, 0, bgpCenter, 0},
        {L"top", bgpCenter, 0, bgpTop, 0},           {L"left", bgpLeft, 0, bgpCenter, 0},
        {L"30% 70%", bgpPercent, 30, bgpPercent, 70}, {L"10px 2em", bgpLength, 10, bgpLength, 32},
        {L" center ", bgpCenter, 0, bgpCenter, 0},
    };
    for (const auto& c : cases) {
        TProperties props;
        props.Props[piBackgroundPosition] = c.position;
        TBackgroundPlacement p;
        props.ReadBackgroundPlacement(16, 8, p);
        EXPECT_EQ(p.XKind, c.x) << c.position;
        EXPECT_EQ(p.XValue, c.xValue) << c.position;
        EXPECT_EQ(p.YKind, c.y) << c.position;
        EXPECT_EQ(p.YValue, c.yValue) << c.position;
    }
    TProperties none;
    none.Props[piBackgroundRepeat] = L"repeat-x";
    none.Props[piBackgroundAttachment] = L"fixed";
    TBackgroundPlacement p;
    none.ReadBackgroundPlacement(16, 8, p);
    EXPECT_EQ(p.XKind, bgpLength);
    EXPECT_TRUE(p.XRepeat && !p.YRepeat && p.XFixed && p.YFixed);
}

TEST(BoxValues, BlockConversion) {
    TMarginArray m;
    int autoCount = 0;
    ConvertBoxValues(BoxOf(L"margin: 0 auto; border: thick none; padding: 10%"), 200, 100, 16, 8, 3, autoCount, m);
    EXPECT_EQ(autoCount, 3) << "auto width and two auto side margins";
    EXPECT_EQ(m[piMarginLeft], AutoValue);
    EXPECT_EQ(m[piBorderTopWidth], 0) << "no border style, no border width";
    EXPECT_EQ(m[piPaddingLeft], 20);
    EXPECT_EQ(m[piBorderTopColor], clNone);

    ConvertBoxValues(BoxOf(L"border-style: solid; border-width: thin medium thick 1em; width: 50%; height: 50%; "
                           L"padding: 5px; border-top-color: red; max-width: 80px; box-sizing: border-box"),
                     200, 100, 16, 8, 3, autoCount, m);
    EXPECT_EQ(autoCount, 0);
    EXPECT_EQ((std::array{m[piBorderTopWidth], m[piBorderRightWidth], m[piBorderBottomWidth], m[piBorderLeftWidth]}),
              (std::array{2, 4, 6, 16}));
    EXPECT_EQ(m[piBorderTopColor], clRed);
    EXPECT_EQ(m[piWidth], 100);
    EXPECT_EQ(m[piHeight], 50 - 2 - 6 - 5 - 5) << "a percentage height leaves out borders and paddings";
    EXPECT_EQ(m[piTop], AutoValue);
    ApplyBoxLimits(m, false);
    EXPECT_EQ(m[piWidth], 80 - 4 - 16 - 5 - 5) << "max-width, then the border box";

    bool topAuto = false, bottomAuto = false;
    TVMarginArray vm = BoxOf(L"margin-bottom: 2em");
    vm[piMarginTop] = AutoParagraphValue;
    ConvertVerticalMargins(vm, 200, 16, 8, m, topAuto, bottomAuto);
    EXPECT_EQ(m[piMarginTop], 14);
    EXPECT_EQ(m[piMarginBottom], 32);
    EXPECT_TRUE(topAuto);
    EXPECT_FALSE(bottomAuto);
}

TEST(BoxValues, InlineAndPaddingConversion) {
    TMarginArray m;
    ConvertPaddingValues(BoxOf(L"padding-left: 10%; padding-top: 3px"), 16, 8, m);
    EXPECT_EQ(m[piPaddingLeft], -10);
    EXPECT_EQ(m[piPaddingTop], 3);
    EXPECT_EQ(m[piPaddingRight], -1) << "a missing padding";

    ConvertInlineBoxValues(BoxOf(L"margin-left: 4px; width: 2em; border-style: solid"), 100, 16, 8, m);
    EXPECT_EQ(m[piMarginLeft], 4);
    EXPECT_EQ(m[piMarginTop], UnsetValue);
    EXPECT_EQ(m[piWidth], 32);
    EXPECT_EQ(m[piHeight], UnsetValue);
    EXPECT_EQ(m[piBorderLeftWidth], 4) << "a border with a style and no width";
}

TEST(BoxValues, BorderColoursFallBackToTheTextColour) {
    TProperties props;
    ParseStyleAttrText(L"color: lime; border-left-color: blue", props);
    TVMarginArray vm;
    props.CopyBoxValues(vm, true);
    EXPECT_EQ(vm[piBorderLeftColor], TPropValue(clBlue));
    EXPECT_EQ(vm[piBorderTopColor], TPropValue(clLime));
}

TEST(BoxValues, TileStart) {
    const struct {
        bool repeat;
        int lo, hi, size, pos, expectedPos, expectedEnd;
    } cases[] = {
        {true, 0, 100, 10, 25, -5, 100}, {true, 0, 100, 10, -25, -5, 100}, {true, 0, 100, 10, 5, -5, 100},
        {false, 0, 100, 10, 25, 25, 26}, {false, 0, 100, 10, -10, -10, -10}, {false, 0, 100, 10, 100, 100, 100},
    };
    for (const auto& c : cases) {
        int pos = c.pos, end = 0;
        TileStart(c.repeat, c.lo, c.hi, c.size, pos, end);
        EXPECT_EQ(pos, c.expectedPos) << c.pos;
        EXPECT_EQ(end, c.expectedEnd) << c.pos;
    }
    TBackgroundPlacement p;
    p.XKind = bgpCenter;
    p.YKind = bgpPercent;
    p.YValue = 50;
    p.XRepeat = p.YRepeat = false;
    int x, y, xEnd, yEnd;
    PlaceBackground(p, RECT{0, 0, 200, 100}, 0, 10, 200, 100, 50, 20, x, y, xEnd, yEnd);
    EXPECT_EQ(x, 75);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(xEnd, 76);
}

}  // namespace
