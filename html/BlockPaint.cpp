// Painting a block: its background (BoxBackground.cpp), its content in paint order
// (clipped when it hides its overflow) and its border.
#include <algorithm>
#include <optional>
#include <utility>

#include "html/DocumentTree.h"
#include "html/HtmlDraw.h"
#include "html/HtmlPrintPage.h"

namespace kf {

int TBlock::Paint(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) {
    const int result = PaintTop + BoxHeight;
    if (DisplayNone() || Hidden || !ShowsOnPage(painter)) return result;
    PaintShown(painter, indent, x, xRef, yRef);
    return result;
}

bool TBlock::ShowsOnPage(ThtPainter& painter) {
    TPrintPage* page = painter.Print;
    if (!page) return true;
    if (std::exchange(page->SkipRest, false)) return false;
    return Positioning == posAbsolute || !BlockStartsNextPage(*page, PrintBreakOf(*this));
}

void TBlock::PaintShown(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) {
    int y = PaintTop;
    if (Positioning == posRelative) {
        y += TopP;
        x += LeftP;
        // Pictures and panels record where they show, the shift included.
        painter.ShiftX += LeftP;
        DrawBlock(painter, indent, x, y, xRef, yRef);
        painter.ShiftX -= LeftP;
        return;
    }
    if (OutOfFlow()) x = ArrangeX;  // laid out at its own place
    DrawBlock(painter, indent, x, y, xRef, yRef);
}

void TBlock::DrawBlock(ThtPainter& painter, TIndentManager& indent, int x, int y, int xRef, int yRef) {
    const TMarginArray& m = MargArray;
    RECT box;
    x += Indent;
    if (Floated()) {
        box = {x - m[piPaddingLeft] - m[piBorderLeftWidth], ContentTop, x + NewWidth + m[piPaddingRight] + m[piBorderRightWidth],
               ContentBottom - m[piMarginBottom]};
    } else {
        box = {x - Indent + FloatShift + m[piMarginLeft], y + ClearAddon + m[piMarginTop],
               x + NewWidth + m[piPaddingRight] + m[piBorderRightWidth],
               ContentBottom - m[piMarginBottom] + (Positioning == posRelative ? TopP : 0)};
    }
    OffsetRect(&box, 0, -painter.ScrollTop);
    BorderRect = box;
    const RECT inner{box.left + m[piBorderLeftWidth], box.top + m[piBorderTopWidth], box.right - m[piBorderRightWidth],
                     box.bottom - m[piBorderBottomWidth]};
    if (box.bottom >= painter.Clip.top && box.top <= painter.Clip.bottom) PaintBackground(painter, inner);
    const RECT container = painter.Container;
    if (Positioning != posStatic) painter.Container = inner;
    PaintContent(painter, indent, x, xRef, yRef, inner);
    painter.Container = container;
    PaintBorder(painter, box, inner);
}

void TBlock::PaintContent(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef, const RECT& inner) {
    const TMarginArray& m = MargArray;
    std::optional<TClipToRect> clip;
    if (HideOverflow && painter.Dc) {
        RECT area = inner;
        if (!Floated()) {
            area.left += m[piPaddingLeft];
            area.top += m[piPaddingTop];
            area.right -= m[piPaddingRight];
            area.bottom -= m[piPaddingBottom];
        }
        clip.emplace(painter.Dc, area, painter.Print != nullptr);
    }
    TIndentManager& manager = ownIndent_ ? *ownIndent_ : indent;
    for (TSectionBase* section : PaintOrder)
        if (MeetsClip(painter, *section)) section->Paint(painter, manager, x, xRef, yRef);
}

void TBlock::PaintBorder(ThtPainter& painter, const RECT& outer, const RECT& inner) {
    if (!painter.Dc || !HasBorderStyle || EqualRect(&outer, &inner)) return;
    const TMarginArray& m = MargArray;
    const TBorderColors colors{m[piBorderLeftColor], m[piBorderTopColor], m[piBorderRightColor], m[piBorderBottomColor]};
    const TBorderStyles styles{m[piBorderLeftStyle], m[piBorderTopStyle], m[piBorderRightStyle], m[piBorderBottomStyle]};
    DrawBorder(painter.Dc, outer, inner, colors, styles, m[piBackgroundColor]);
}

}  // namespace kf
