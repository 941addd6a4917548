#include "designer/ItemDrag.h"

#include <commctrl.h>
#include <windowsx.h>

namespace kf {

namespace {

constexpr UINT_PTR FollowId = 0x4B44;  // the subclass's own id beside the class layer's

POINT ClientPoint(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

void TItemDrag::Begin(HWND window) {
    Finish();
    window_ = window;
    SetWindowSubclass(window, &Follow, FollowId, reinterpret_cast<DWORD_PTR>(this));
    SetCapture(window);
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
        return 0;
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
