#include "ui/Splitter.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/Panels.h"
#include "ui/PropertyTables.h"

namespace kf {

const TClassInfo& TSplitter::StaticClassInfo() {
    using S = TSplitter;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 3>{
        Prop<&S::Beveled, &S::SetBeveled>(L"Beveled", TypeBoolean, 0),
        Prop<&S::MinSize, &S::SetMinSize>(L"MinSize", TypeInteger, 30),
        Prop<&S::OnMoved>(L"OnMoved", TypeNotifyEvent),
    });
    static const TClassInfo info{L"TSplitter", &TWinControl::StaticClassInfo(), &Construct<TSplitter>, props};
    return info;
}

TSplitter::TSplitter(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 3, 100);
    SetAlign(TAlign::alLeft);
}

void TSplitter::SetBeveled(bool beveled) {
    beveled_ = beveled;
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

bool TSplitter::Vertical() const { return Align() == TAlign::alTop || Align() == TAlign::alBottom; }

TControl* TSplitter::Resized() const {
    if (!Parent()) return nullptr;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* c = Parent()->Controls(i);
        if (c == this || c->Align() != Align() || !c->Visible()) continue;
        bool touches = false;
        switch (Align()) {
        case TAlign::alLeft: touches = c->Left() + c->Width() == Left(); break;
        case TAlign::alRight: touches = c->Left() == Left() + Width(); break;
        case TAlign::alTop: touches = c->Top() + c->Height() == Top(); break;
        case TAlign::alBottom: touches = c->Top() == Top() + Height(); break;
        default: break;
        }
        if (touches) return c;
    }
    return nullptr;
}

void TSplitter::Drag(POINT at) {
    ClientToScreen(Handle(), &at);
    int delta = Vertical() ? at.y - start_.y : at.x - start_.x;
    if (Align() == TAlign::alRight || Align() == TAlign::alBottom) delta = -delta;
    RECT area = Parent()->ClientRect();
    int room = Vertical() ? area.bottom - area.top : area.right - area.left;
    // What the other controls take besides the resized one and the splitter.
    int others = room - startSize_ - (Vertical() ? Height() : Width());
    int size = std::clamp(startSize_ + delta, minSize_, std::max(minSize_, startSize_ + others - minSize_));
    if (Vertical()) resized_->SetBounds(resized_->Left(), resized_->Top(), resized_->Width(), size);
    else resized_->SetBounds(resized_->Left(), resized_->Top(), size, resized_->Height());
    // The splitter and the controls after it follow.
    Parent()->AlignControls();
}

LRESULT TSplitter::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_SETCURSOR:
        ::SetCursor(LoadCursorW(nullptr, Vertical() ? IDC_SIZENS : IDC_SIZEWE));
        return TRUE;
    case WM_LBUTTONDOWN:
        resized_ = Resized();
        if (!resized_) break;
        start_ = at;
        ClientToScreen(Handle(), &start_);
        startSize_ = Vertical() ? resized_->Height() : resized_->Width();
        SetCapture(Handle());
        return 0;
    case WM_MOUSEMOVE:
        if (resized_ && GetCapture() == Handle()) Drag(at);
        return 0;
    case WM_LBUTTONUP:
        if (!resized_) break;
        Drag(at);
        resized_ = nullptr;
        ReleaseCapture();
        OnMoved(this);
        return 0;
    case WM_CAPTURECHANGED: resized_ = nullptr; break;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TSplitter::Paint(HDC dc) {
    RECT r{0, 0, Width(), Height()};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (beveled_) DrawBevel(dc, r, TBevelCut::bvRaised, 1);
}

}  // namespace kf
