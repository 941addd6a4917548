#include "html/RuleLayout.h"

#include <algorithm>

#include "html/HtmlDraw.h"
#include "html/IndentManager.h"
#include "ui/GdiObject.h"

namespace kf {

TRuleStyle RuleFromAttributes(const TAttributeList& attributes) {
    TRuleStyle style;
    for (const TAttribute& attribute : attributes.Items()) {
        if (attribute.Sym == Symbol::AlignSy) {
            if (_wcsicmp(attribute.Text.c_str(), L"left") == 0) style.Align = 1;
            else if (_wcsicmp(attribute.Text.c_str(), L"right") == 0) style.Align = 3;
        } else if (attribute.Sym == Symbol::SizeSy && attribute.IntValue >= 1 && attribute.IntValue <= 20) {
            style.Height = attribute.IntValue;
        } else if (attribute.Sym == Symbol::NoshadeSy) {
            style.NoShade = true;
        }
    }
    return style;
}

int ArrangeRule(const TIndentManager& indent, int x, int y, int availWidth) {
    const int left = std::max(indent.LeftEdgeAt(y), x);
    return std::min(indent.RightEdgeAt(y) - left, x + availWidth - left);
}

namespace {

// Lines on from the current position.
void Lines(HDC dc, COLORREF color, std::initializer_list<POINT> points) {
    TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, color));
    HGDIOBJ old = SelectObject(dc, pen.Get());
    for (const POINT& p : points) LineTo(dc, p.x, p.y);
    SelectObject(dc, old);
}

}  // namespace

// Engraved: the right and bottom edges light, the left and top dark.
void PaintRule(HDC dc, int x, int top, int width, const TRuleStyle& style, const TRuleSurface& surface) {
    const int right = x + width - 1, bottom = top + style.Height - 1;
    if (style.Color != clNone) {
        FillSolidRect(dc, {x, top, right + 1, top + style.Height}, style.Color);
        return;
    }
    const bool black = style.NoShade || (surface.Printing && surface.Monochrome);
    const bool whitePage = (ColorToRGB(surface.Background) & 0xFFFFFF) == 0xFFFFFF;
    const COLORREF light = black                              ? 0
                           : surface.Printing || whitePage    ? 0xC0C0C0
                                                              : ColorToRGB(SystemColor(COLOR_BTNHIGHLIGHT));
    const COLORREF dark = black ? 0 : ColorToRGB(SystemColor(COLOR_BTNSHADOW));
    MoveToEx(dc, right, top, nullptr);
    Lines(dc, light, {{right, bottom}, {x, bottom}});
    Lines(dc, dark, {{x, top}, {right, top}});
}

void PageMarkerEndsPage(int paintTop, int scrollTop, const RECT& clip, int& pageBottom) {
    const int top = paintTop - scrollTop;
    if (top > clip.top + 5 && top < clip.bottom && paintTop < pageBottom) pageBottom = paintTop;
}

}  // namespace kf
