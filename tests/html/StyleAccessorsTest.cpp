// Single properties decoded for layout.
#include <gtest/gtest.h>

#include "html/StylePars.h"
#include "html/StyleProperties.h"

using namespace kf;

namespace {

TProperties& Styled(TProperties& props, const wchar_t* style) {
    ParseStyleAttrText(style, props);
    props.EmSize = 16;
    props.ExSize = 8;
    return props;
}

TEST(StyleAccessors, ClearIsReadOnce) {
    TProperties props;
    int clear = -1;
    EXPECT_TRUE(Styled(props, L"clear: both").ReadClear(clear));
    EXPECT_EQ(clear, 3);
    EXPECT_FALSE(props.ReadClear(clear)) << "the second read finds no value";
    EXPECT_FALSE(Styled(props, L"clear: sideways").ReadClear(clear));
    EXPECT_FALSE(props.Props[piClear].IsPresent()) << "an unknown value is emptied too";
}

TEST(StyleAccessors, Images) {
    TProperties none, image, bare;
    std::wstring url = L"x";
    EXPECT_TRUE(Styled(none, L"background-image: none").ReadBackgroundImage(url));
    EXPECT_EQ(url, L"");
    EXPECT_TRUE(Styled(image, L"background-image: url( 'A b.png' )").ReadBackgroundImage(url));
    EXPECT_EQ(url, L"A b.png");
    EXPECT_FALSE(Styled(bare, L"background-image: inherit").ReadBackgroundImage(url));
    EXPECT_EQ(Styled(bare, L"list-style-image: url(dot.gif)").ReadListStyleImage(), L"dot.gif");
}

TEST(StyleAccessors, KeywordsAndLengths) {
    TProperties p;
    Styled(p, L"vertical-align: text-top; float: right; display: inline-block; list-style-type: upper-roman; "
              L"position: fixed; z-index: 7; overflow: hidden; border-collapse: collapse; empty-cells: show; "
              L"page-break-before: always; page-break-inside: avoid; line-height: 1.5; text-indent: 2ex; "
              L"border-top-style: dashed; border-left-width: 2px");
    TAlignKind align = ANone;
    EXPECT_TRUE(p.ReadVerticalAlign(align));
    EXPECT_EQ(align, ATop);
    EXPECT_TRUE(p.ReadFloat(align));
    EXPECT_EQ(align, ARight);
    EXPECT_EQ(p.ReadDisplay(), pdInlineBlock);
    EXPECT_EQ(p.ReadListStyleType(), lbUpperRoman);
    EXPECT_EQ(p.ReadPosition(), 3);
    EXPECT_EQ(p.ReadZIndex(), 7);
    EXPECT_TRUE(p.HidesOverflow() && p.CollapsesBorders() && p.ShowsEmptyCells());
    bool before, after, inside;
    p.ReadPageBreaks(before, after, inside);
    EXPECT_TRUE(before && !after && inside);
    EXPECT_EQ(p.ReadLineHeight(15), 22) << "a bare number times the font height, halves to even";
    bool percent = true;
    EXPECT_EQ(p.ReadTextIndent(percent), 32) << "an ex counts as an em here";
    EXPECT_FALSE(percent);
    EXPECT_TRUE(p.AnyBorderStyle() && p.AnyVisibleBorder() && p.AnyBorderWidth());

    TProperties q;
    Styled(q, L"line-height: normal; text-indent: 10%; border-top-style: none; display: table");
    EXPECT_EQ(q.ReadLineHeight(15), -1);
    EXPECT_EQ(q.ReadTextIndent(percent), 10);
    EXPECT_TRUE(percent);
    EXPECT_TRUE(q.AnyBorderStyle());
    EXPECT_FALSE(q.AnyVisibleBorder());
    EXPECT_FALSE(q.AnyBorderWidth());
    EXPECT_EQ(q.ReadDisplay(), pdUnassigned);
    EXPECT_FALSE(q.ReadVerticalAlign(align));
}

}  // namespace
