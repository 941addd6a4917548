// What the designer draws over the form during a mouse operation, in XOR so
// that drawing it again erases it: the frames of the dragged controls with
// the alignment lines along shared edges, and the rubber band.
#include <climits>

#include "designer/FormDesigner.h"
#include "designer/WindowDC.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

// The edges a grab position moves (moving, 0: all four), by TLinePosition.
bool Moves(int grab, int side) {
    if (grab == 0) return true;
    switch (side) {
    case lpLeft: return grab <= 3;
    case lpTop: return grab == 1 || grab == 4 || grab == 6;
    case lpRight: return grab >= 6;
    default: return grab == 3 || grab == 5 || grab == 8;
    }
}

LONG Edge(const RECT& r, int side) {
    return side == lpLeft ? r.left : side == lpTop ? r.top : side == lpRight ? r.right : r.bottom;
}

}  // namespace

// The frames of the selection as it would be after the drag, on the
// primary's parent (only the alignment lines while controls move at once).
void TCustomFormDesigner::DrawDragFrames() {
    TControl* primary = SelectedControl();
    if (!primary || !primary->Parent()) return;
    TWinControl* parent = primary->Parent();
    bool moveAtOnce = DirectMove && dragGrab_ == 0;
    RECT box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    {
        TWindowDC dc(parent->Handle(), DCX_PARENTCLIP);
        TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 2, RGB(0x80, 0x80, 0x80)));
        TSelectObject usePen(dc.Get(), pen.Get()), noBrush(dc.Get(), GetStockObject(NULL_BRUSH));
        int oldRop = SetROP2(dc.Get(), R2_XORPEN);
        POINT move{dragRect_.left - startBounds_.left, dragRect_.top - startBounds_.top};
        for (TControl* c : selection_) {
            RECT r = c == primary ? Ordered(dragRect_) : c->BoundsRect();
            if (c != primary && !moveAtOnce) OffsetRect(&r, move.x, move.y);
            UnionRect(&box, box.left == LONG_MAX ? &r : &box, &r);
            if (!moveAtOnce) Rectangle(dc.Get(), r.left + 1, r.top + 1, r.right, r.bottom);
        }
        SetROP2(dc.Get(), oldRop);
    }
    if (AlignmentLines) {
        if (selection_.size() == 1) box = Ordered(dragRect_);
        TWinControl* surface = parent;
        if (AlignmentEntireForm) {
            surface = DesignedForm();
            MapWindowPoints(parent->Handle(), surface->Handle(), reinterpret_cast<POINT*>(&box), 2);
        }
        TWindowDC dc(surface->Handle(), DCX_PARENTCLIP);
        DrawAlignmentLines(dc.Get(), box, surface);
    }
    framesShown_ = !framesShown_;
}

// For every side in AlignmentLines that the operation moves: a line along
// the box's edge where other controls have the same edge, spanning them
// and the box, just outside the edge.
void TCustomFormDesigner::DrawAlignmentLines(HDC dc, RECT box, TWinControl* surface) {
    TCustomForm* form = DesignedForm();
    TControl* primary = SelectedControl();
    TColor background = DesignerColor == clNone ? form->Color() : DesignerColor;
    const TColor colours[] = {AlignmentColorLeft, AlignmentColorTop, AlignmentColorRight, AlignmentColorBottom};
    int width = std::max(1, AlignmentLineWidth);
    for (int side = lpLeft; side <= lpBottom; ++side) {
        if (!(AlignmentLines & (1u << side)) || !Moves(dragGrab_, side)) continue;
        bool vertical = side == lpLeft || side == lpRight;
        LONG low = vertical ? box.top : box.left, high = vertical ? box.bottom : box.right;
        bool found = false;
        for (int i = 0; i < form->ComponentCount(); ++i) {
            auto* c = dynamic_cast<TWinControl*>(form->Components(i));
            if (!c || c == primary || !IsDesignableControl(c) || !c->Parent() || !IsWindowVisible(c->Parent()->Handle()))
                continue;
            if (!AlignmentEntireForm && c->Parent() != primary->Parent()) continue;
            if (DirectMove && dragGrab_ == 0 && IndexOfSelected(c) >= 0) continue;
            RECT r = c->BoundsRect();
            if (AlignmentEntireForm) MapWindowPoints(c->Parent()->Handle(), surface->Handle(), reinterpret_cast<POINT*>(&r), 2);
            if (Edge(r, side) != Edge(box, side)) continue;
            found = true;
            low = std::min(low, vertical ? r.top : r.left);
            high = std::max(high, vertical ? r.bottom : r.right);
        }
        if (!found) continue;
        LONG at = side == lpLeft || side == lpTop ? Edge(box, side) - (width / 2 + 2) : Edge(box, side) + width / 2 + 1;
        TGdiObject<HPEN> pen(CreatePen(PS_SOLID, width, ColorToRGB(colours[side]) ^ ColorToRGB(background)));
        TSelectObject usePen(dc, pen.Get());
        int oldRop = SetROP2(dc, R2_XORPEN);
        if (vertical) MoveToEx(dc, at, low, nullptr), LineTo(dc, at, high);
        else MoveToEx(dc, low, at, nullptr), LineTo(dc, high, at);
        SetROP2(dc, oldRop);
    }
}

void TCustomFormDesigner::DrawRubberBand() {
    HWND form = DesignedForm()->Handle();
    RECT r = Ordered(band_);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    TWindowDC dc(form, DCX_PARENTCLIP);
    DrawFocusRect(dc.Get(), &r);
    bandShown_ = !bandShown_;
}

}  // namespace kf
