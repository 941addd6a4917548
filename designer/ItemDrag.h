#pragma once
// Follows a drag of items inside one control's window, from the moment the
// control reports that a drag began (or, for controls that report none,
// the pointer leaves the drag rectangle of a press) until its left button
// goes up: the
// window keeps the mouse meanwhile, every move reaches Over and the button
// going up reaches Drop, in the window's client coordinates. Escape or a
// lost capture ends the drag through Cancel instead.
#include <windows.h>

#include <functional>

namespace kf {

class TItemDrag {
public:
    TItemDrag() = default;
    ~TItemDrag();
    TItemDrag(const TItemDrag&) = delete;
    TItemDrag& operator=(const TItemDrag&) = delete;

    void Begin(HWND window);
    bool Dragging() const { return window_ != nullptr; }
    // Starts drags from the left button presses of Window, which reach
    // Pressed first. A press that KeepsSelection reaches the window only
    // when no drag follows it, so that a multiple selection can be dragged.
    void StartOnPress(HWND window);
    // Starts drags when Window reports one by the notification Code, or
    // from its presses as StartOnPress does.
    void StartOnNotice(HWND window, UINT code);

    std::function<void(POINT)> Over, Drop, Pressed;
    std::function<bool(POINT)> KeepsSelection;
    std::function<void()> Cancel;

private:
    static LRESULT CALLBACK Follow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self);
    static LRESULT CALLBACK Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                  DWORD_PTR self);
    LRESULT Press(HWND window, WPARAM wParam, LPARAM lParam);
    bool LeavesPress(LPARAM lParam) const;
    // Stops following; the handler runs after, with the window free.
    void Finish();
    void End(const std::function<void()>& handler);

    HWND window_ = nullptr;
    HWND watched_ = nullptr;
    UINT startCode_ = 0;  // the notice that starts a drag, if any
    struct {
        WPARAM WParam;
        LPARAM LParam;
        bool Kept;     // held back from the window until the button goes up
        bool Pending;  // the button is down, no drag yet
    } press_{};
};

}  // namespace kf
