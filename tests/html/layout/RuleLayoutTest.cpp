// Rules of HR elements and page markers.
#include <gtest/gtest.h>

#include "html/HtmlDraw.h"
#include "html/IndentManager.h"
#include "html/RuleLayout.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"

using namespace kf;

namespace {

TAttribute Attr(Symbol sym, const wchar_t* text, int value = 0) {
    TAttribute a;
    a.Sym = sym;
    a.Text = text;
    a.IntValue = value;
    return a;
}

TEST(RuleLayout, AttributesWidthAndPageMarkers) {
    const struct {
        std::vector<TAttribute> attributes;
        int height, align;
        bool noShade;
    } cases[] = {
        {{Attr(Symbol::SizeSy, L"30", 30)}, 2, 2, false},  // beyond 20: the default
        {{Attr(Symbol::SizeSy, L"20", 20)}, 20, 2, false},
        {{Attr(Symbol::AlignSy, L"LEFT"), Attr(Symbol::NoshadeSy, L"")}, 2, 1, true},
        {{Attr(Symbol::AlignSy, L"right")}, 2, 3, false},
        {{Attr(Symbol::AlignSy, L"middle")}, 2, 2, false},
    };
    for (const auto& c : cases) {
        TAttributeList list;
        for (const TAttribute& a : c.attributes) list.Add(a);
        const TRuleStyle style = RuleFromAttributes(list);
        EXPECT_EQ(style.Height, c.height);
        EXPECT_EQ(style.Align, c.align);
        EXPECT_EQ(style.NoShade, c.noShade);
    }

    TIndentManager indent;
    indent.Init(0, 500);
    indent.AddLeftFloat(0, 50, 100);
    EXPECT_EQ(ArrangeRule(indent, 20, 10, 300), 220);  // beside the float
    EXPECT_EQ(ArrangeRule(indent, 20, 60, 300), 300);

    const RECT clip{0, 0, 800, 1000};
    const struct {
        int paintTop, pageBottom, after;
    } markers[] = {{5, 1000, 1000}, {6, 1000, 6}, {400, 300, 300}, {1000, 2000, 2000}};
    for (const auto& m : markers) {
        int pageBottom = m.pageBottom;
        PageMarkerEndsPage(m.paintTop, 0, clip, pageBottom);
        EXPECT_EQ(pageBottom, m.after) << m.paintTop;
    }
}

TEST(RuleLayout, EngravedAndColouredRules) {
    const COLORREF shadow = ColorToRGB(SystemColor(COLOR_BTNSHADOW));
    const struct {
        TRuleStyle style;
        TRuleSurface surface;
        COLORREF topLeft, bottomRight, inside;
    } cases[] = {
        {{4}, {}, shadow, 0xC0C0C0, 0xFFFFFF},                  // a white page: silver light edges
        {{4, clNone, 2, true}, {}, 0, 0, 0xFFFFFF},             // no shade: black
        {{4}, {true, true}, 0, 0, 0xFFFFFF},                    // a 1-bit printer
        {{4, 0x0000FF}, {}, 0x0000FF, 0x0000FF, 0x0000FF},      // a colour fills
    };
    for (const auto& c : cases) {
        TBitmap bitmap(40, 10);
        HDC dc = bitmap.Canvas().Handle();
        FillSolidRect(dc, {0, 0, 40, 10}, clWhite);
        PaintRule(dc, 5, 2, 30, c.style, c.surface);
        EXPECT_EQ(GetPixel(dc, 5, 2), c.topLeft);
        EXPECT_EQ(GetPixel(dc, 34, 5), c.bottomRight);
        EXPECT_EQ(GetPixel(dc, 20, 3), c.inside);
        EXPECT_EQ(GetPixel(dc, 36, 5), 0xFFFFFF);
    }
}

}  // namespace
