#include "html/LinkFocus.h"

#include <algorithm>

#include "ui/Align.h"

namespace kf {

ThtTabControl::ThtTabControl(ILinkFocusHost& host, std::shared_ptr<TUrlTarget> link)
    : TWinControl(nullptr), host_(host), link_(std::move(link)) {
    SetBounds(-4000, 0, 1, 1);
    SetTabStop(true);
}

LRESULT ThtTabControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS: host_.LinkFocused(*link_); break;
    case WM_KILLFOCUS: host_.LinkLeft(*link_); break;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (wParam == VK_RETURN) {
            if (message == WM_KEYDOWN) host_.LinkActivated(*link_);
            return 0;
        }
        if (HWND viewer = GetParent(Handle())) return SendMessageW(viewer, message, wParam, lParam);
        return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TLinkFocusList::Rebuild(TWinControl& viewer, ILinkFocusHost& host, std::vector<std::shared_ptr<TUrlTarget>> links) {
    // The window with the focus goes with its document: the viewer takes it.
    const bool hadFocus = std::ranges::any_of(windows_, [](const auto& window) {
        return window->HandleAllocated() && GetFocus() == window->Handle();
    });
    windows_.clear();
    // 0 and negative indexes keep document order behind the positive ones.
    std::ranges::stable_sort(links, [](const auto& a, const auto& b) {
        const unsigned left = a->TabIndex > 0 ? a->TabIndex : UINT32_MAX;
        const unsigned right = b->TabIndex > 0 ? b->TabIndex : UINT32_MAX;
        return left < right;
    });
    for (auto& link : links) {
        auto window = std::make_unique<ThtTabControl>(host, std::move(link));
        window->SetTabOrder(static_cast<int>(windows_.size()));
        window->SetParent(&viewer);
        windows_.push_back(std::move(window));
    }
    if (!viewer.HandleAllocated()) return;
    ApplyTabOrder(viewer);
    if (hadFocus) SetFocus(viewer.Handle());
}

ThtTabControl* TLinkFocusList::WindowOf(const TUrlTarget& link) const {
    auto it = std::ranges::find_if(windows_, [&](const auto& window) { return window->Link().get() == &link; });
    return it == windows_.end() ? nullptr : it->get();
}

}  // namespace kf
