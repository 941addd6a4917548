#include "designer/ItemDrag.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstdlib>

#include "ui/WinControl.h"

namespace kf {

namespace {

// The subclasses' own ids beside the class layer's.
constexpr UINT_PTR FollowId = 0x4B44, WatchId = 0x4B45;

POINT ClientPoint(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

TItemDrag::~TItemDrag() {
    Finish();
    if (watched_) RemoveWindowSubclass(watched_, &Watch, WatchId);
}

void TItemDrag::Begin(HWND window) {
    Finish();
    press_.Pending = false;
    window_ = window;
    SetWindowSubclass(window, &Follow, FollowId, reinterpret_cast<DWORD_PTR>(this));
    SetCapture(window);
}

void TItemDrag::StartOnPress(HWND window) {
    watched_ = window;
    SetWindowSubclass(window, &Watch, WatchId, reinterpret_cast<DWORD_PTR>(this));
}

void TItemDrag::StartOnNotice(HWND window, UINT code) {
    startCode_ = code;
    StartOnPress(window);
}

// A press becomes a drag once the pointer leaves its drag rectangle with
// the button down; a press kept from the window reaches it when the button
// goes up without a drag.
LRESULT TItemDrag::Press(HWND window, WPARAM wParam, LPARAM lParam) {
    POINT at = ClientPoint(lParam);
    if (Pressed) Pressed(at);
    press_ = {wParam, lParam, !(wParam & (MK_SHIFT | MK_CONTROL)) && KeepsSelection && KeepsSelection(at), true};
    if (!press_.Kept) return DefSubclassProc(window, WM_LBUTTONDOWN, wParam, lParam);
    SetCapture(window);
    return 0;
}

bool TItemDrag::LeavesPress(LPARAM lParam) const {
    POINT from = ClientPoint(press_.LParam), at = ClientPoint(lParam);
    return std::abs(at.x - from.x) > GetSystemMetrics(SM_CXDRAG) || std::abs(at.y - from.y) > GetSystemMetrics(SM_CYDRAG);
}

LRESULT CALLBACK TItemDrag::Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR data) {
    auto& self = *reinterpret_cast<TItemDrag*>(data);
    // A control that detects drags itself reports them; its presses are
    // followed as well, for a control that reports none.
    if (self.startCode_ && message == CN_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == self.startCode_) {
        self.Begin(window);
        return 0;
    }
    if (!self.Dragging()) {
        switch (message) {
        case WM_LBUTTONDOWN: return self.Press(window, wParam, lParam);
        case WM_MOUSEMOVE:
            if (!self.press_.Pending || !(wParam & MK_LBUTTON) || !self.LeavesPress(lParam)) break;
            self.press_.Pending = false;
            self.Begin(window);
            return 0;
        case WM_LBUTTONUP:
            if (!self.press_.Pending) break;
            self.press_.Pending = false;
            if (self.press_.Kept) DefSubclassProc(window, WM_LBUTTONDOWN, self.press_.WParam, self.press_.LParam);
            break;
        }
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &Watch, WatchId);
        self.watched_ = nullptr;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void TItemDrag::Finish() {
    if (!window_) return;
    HWND window = window_;
    window_ = nullptr;
    RemoveWindowSubclass(window, &Follow, FollowId);
    if (GetCapture() == window) ReleaseCapture();
}

void TItemDrag::End(const std::function<void()>& handler) {
    Finish();
    if (handler) handler();
}

LRESULT CALLBACK TItemDrag::Follow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR data) {
    auto& self = *reinterpret_cast<TItemDrag*>(data);
    switch (message) {
    case WM_MOUSEMOVE:
        if (self.Over) self.Over(ClientPoint(lParam));
        return 0;
    case WM_LBUTTONUP: {
        POINT at = ClientPoint(lParam);
        self.End([&] {
            if (self.Drop) self.Drop(at);
        });
        // The window ends its own tracking of the press.
        break;
    }
    case WM_KEYDOWN:
        if (wParam != VK_ESCAPE) break;
        self.End(self.Cancel);
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) == window) break;
        self.End(self.Cancel);
        break;
    case WM_NCDESTROY: self.Finish(); break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace kf
