#pragma once
// Follows a drag of items inside one control's window, from the moment the
// control reports that a drag began until its left button goes up: the
// window keeps the mouse meanwhile, every move reaches Over and the button
// going up reaches Drop, in the window's client coordinates. Escape or a
// lost capture ends the drag through Cancel instead.
#include <windows.h>

#include <functional>

namespace kf {

class TItemDrag {
public:
    TItemDrag() = default;
    ~TItemDrag() { Finish(); }
    TItemDrag(const TItemDrag&) = delete;
    TItemDrag& operator=(const TItemDrag&) = delete;

    void Begin(HWND window);
    bool Dragging() const { return window_ != nullptr; }

    std::function<void(POINT)> Over, Drop;
    std::function<void()> Cancel;

private:
    static LRESULT CALLBACK Follow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self);
    // Stops following; the handler runs after, with the window free.
    void Finish();
    void End(const std::function<void()>& handler);

    HWND window_ = nullptr;
};

}  // namespace kf
