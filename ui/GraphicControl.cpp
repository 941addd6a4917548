#include "ui/GraphicControl.h"

#include <windowsx.h>

#include "ui/WinControl.h"

namespace kf {

namespace {

TGraphicControl* CapturedChild = nullptr;  // GUI thread only

TMouseButton ButtonOf(UINT message) {
    switch (message) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return TMouseButton::mbRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

}  // namespace

TGraphicControl* GraphicChildAt(TWinControl& parent, POINT p) {
    for (int i = parent.ControlCount() - 1; i >= 0; --i) {
        auto* child = dynamic_cast<TGraphicControl*>(parent.Controls(i));
        RECT r = child ? child->BoundsRect() : RECT{};
        if (child && child->Visible() && child->Enabled() && PtInRect(&r, p)) return child;
    }
    return nullptr;
}

const TClassInfo& TGraphicControl::StaticClassInfo() {
    static const TClassInfo info{L"TGraphicControl", &TControl::StaticClassInfo()};
    return info;
}

TGraphicControl::~TGraphicControl() {
    if (CapturedChild == this) CapturedChild = nullptr;
}

void TGraphicControl::PaintAt(TCanvas& parentCanvas) {
    HDC dc = parentCanvas.Handle();
    int saved = SaveDC(dc);
    IntersectClipRect(dc, Left(), Top(), Left() + Width(), Top() + Height());
    POINT origin;
    OffsetViewportOrgEx(dc, Left(), Top(), &origin);
    TCanvas canvas(dc);
    canvas.Font().Assign(Font());
    canvas.Brush().Color = Color();
    Paint(canvas);
    RestoreDC(dc, saved);
}

void TGraphicControl::MouseDown(TMouseButton button, int x, int y) { OnMouseDown(this, button, KeyboardShiftState(), x, y); }

void TGraphicControl::MouseUp(TMouseButton button, int x, int y) {
    OnMouseUp(this, button, KeyboardShiftState(), x, y);
    if (button == TMouseButton::mbLeft && x >= 0 && y >= 0 && x < Width() && y < Height()) Click();
}

void TGraphicControl::Repaint() {
    if (!Parent() || !Parent()->HandleAllocated()) return;
    RECT r = BoundsRect();
    ::InvalidateRect(Parent()->Handle(), &r, TRUE);
    UpdateWindow(Parent()->Handle());
}

void PaintGraphicControls(TWinControl& parent, HDC dc) {
    TCanvas canvas(dc);
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* child = dynamic_cast<TGraphicControl*>(parent.Controls(i)); child && child->Visible())
            child->PaintAt(canvas);
}

bool RouteMouseToGraphicControl(TWinControl& parent, UINT message, WPARAM, LPARAM lParam) {
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
    if (!down && !up && message != WM_LBUTTONDBLCLK) return false;
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    TGraphicControl* child = up && CapturedChild && CapturedChild->Parent() == &parent ? CapturedChild
                                                                                       : GraphicChildAt(parent, p);
    if (!child) return false;
    int x = p.x - child->Left(), y = p.y - child->Top();
    if (message == WM_LBUTTONDBLCLK) {
        child->OnDblClick(child);
    } else if (down) {
        CapturedChild = child;
        SetCapture(parent.Handle());
        child->MouseDown(ButtonOf(message), x, y);
    } else {
        CapturedChild = nullptr;
        ReleaseCapture();
        child->MouseUp(ButtonOf(message), x, y);
    }
    return true;
}

}  // namespace kf
