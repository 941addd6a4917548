#include "ui/Align.h"

#include <algorithm>
#include <vector>

#include "ui/WinControl.h"

namespace kf {

namespace {

bool Has(TAnchors anchors, TAnchorKind kind) { return (anchors & (1u << kind)) != 0; }

void Anchor(TControl& child, int dx, int dy) {
    int left = child.Left(), top = child.Top(), width = child.Width(), height = child.Height();
    TAnchors a = child.Anchors();
    if (Has(a, akRight)) (Has(a, akLeft) ? width : left) += dx;
    if (Has(a, akBottom)) (Has(a, akTop) ? height : top) += dy;
    if (left != child.Left() || top != child.Top() || width != child.Width() || height != child.Height())
        child.SetBounds(left, top, std::max(width, 0), std::max(height, 0));
}

void Dock(TControl& child, RECT& free) {
    int w = child.Width(), h = child.Height(), fw = free.right - free.left, fh = free.bottom - free.top;
    switch (child.Align()) {
    case TAlign::alTop: child.SetBounds(free.left, free.top, fw, h), free.top += h; break;
    case TAlign::alBottom: child.SetBounds(free.left, free.bottom - h, fw, h), free.bottom -= h; break;
    case TAlign::alLeft: child.SetBounds(free.left, free.top, w, fh), free.left += w; break;
    case TAlign::alRight: child.SetBounds(free.right - w, free.top, w, fh), free.right -= w; break;
    case TAlign::alClient: child.SetBounds(free.left, free.top, fw, fh); break;
    default: break;
    }
}

}  // namespace

void AlignChildren(TWinControl& parent, SIZE old, RECT area) {
    SIZE now{area.right - area.left, area.bottom - area.top};
    bool resized = old.cx > 0 && old.cy > 0 && (old.cx != now.cx || old.cy != now.cy);
    RECT free = area;
    for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient, TAlign::alNone})
        for (int i = 0; i < parent.ControlCount(); ++i) {
            TControl& child = *parent.Controls(i);
            if (child.Align() != pass || !child.Visible()) continue;
            if (pass == TAlign::alNone) {
                if (resized) Anchor(child, now.cx - old.cx, now.cy - old.cy);
            } else {
                Dock(child, free);
            }
        }
}

void ApplyTabOrder(TWinControl& parent) {
    std::vector<TWinControl*> ordered;
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(parent.Controls(i)); w && w->HandleAllocated()) ordered.push_back(w);
    std::stable_sort(ordered.begin(), ordered.end(), [](TWinControl* a, TWinControl* b) {
        return static_cast<unsigned>(a->TabOrder()) < static_cast<unsigned>(b->TabOrder());
    });
    HWND after = HWND_TOP;
    for (TWinControl* w : ordered) {
        SetWindowPos(w->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = w->Handle();
    }
}

}  // namespace kf
