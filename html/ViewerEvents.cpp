// The viewer's standard events, raised from its window's messages: keys
// before the viewer scrolls or copies (a handler that clears the key keeps
// it from the viewer), the wheel before it scrolls, mouse buttons and
// moves after the viewer has placed the caret or followed a link, and the
// focus, which the htFocused frame follows. That frame keeps its room when
// it is hidden, so that the document is not laid out again each time the
// focus comes or goes.
#include <windowsx.h>

#include "html/HtmlDraw.h"
#include "html/HtmlViewer.h"
#include "ui/MouseKeys.h"

namespace kf {

namespace {

struct TMouseMessage {
    UINT Message;
    TMouseButton Button;
    bool Down, Double;
};

constexpr TMouseMessage MouseMessages[] = {
    {WM_LBUTTONDOWN, TMouseButton::mbLeft, true, false},   {WM_LBUTTONDBLCLK, TMouseButton::mbLeft, true, true},
    {WM_LBUTTONUP, TMouseButton::mbLeft, false, false},    {WM_RBUTTONDOWN, TMouseButton::mbRight, true, false},
    {WM_RBUTTONDBLCLK, TMouseButton::mbRight, true, true}, {WM_RBUTTONUP, TMouseButton::mbRight, false, false},
    {WM_MBUTTONDOWN, TMouseButton::mbMiddle, true, false}, {WM_MBUTTONDBLCLK, TMouseButton::mbMiddle, true, true},
    {WM_MBUTTONUP, TMouseButton::mbMiddle, false, false},
};

const TMouseMessage* FindMouseMessage(UINT message) {
    for (const TMouseMessage& entry : MouseMessages)
        if (entry.Message == message) return &entry;
    return nullptr;
}

// The buttons and keys of a mouse message, Alt included (the message does
// not carry it).
TShiftState MessageShift(WPARAM keys) {
    return MouseShift(keys) | (KeyboardShiftState() & (1u << ssAlt));
}

}  // namespace

bool THtmlViewer::KeyEventTakes(UINT message, WPARAM& wParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:  // a key with Alt held
    case WM_SYSKEYUP: {
        auto key = static_cast<uint16_t>(wParam);
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        (down ? OnKeyDown : OnKeyUp)(this, key, KeyboardShiftState());
        wParam = key;
        return key == 0;
    }
    case WM_CHAR: {
        auto ch = static_cast<wchar_t>(wParam);
        OnKeyPress(this, ch);
        wParam = ch;
        return ch == 0;
    }
    }
    return false;
}

bool THtmlViewer::WheelEventTakes(WPARAM wParam, LPARAM lParam) {
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(Handle(), &at);
    bool handled = false;
    OnMouseWheel(this, MessageShift(GET_KEYSTATE_WPARAM(wParam)), GET_WHEEL_DELTA_WPARAM(wParam), at, handled);
    return handled;
}

void THtmlViewer::RaiseWindowEvent(UINT message, WPARAM wParam, LPARAM lParam) {
    // The focus leaves as the page goes: its handlers may be gone.
    if (InState(csDestroying)) return;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (message == WM_MOUSEMOVE) return OnMouseMove(this, MessageShift(wParam), x, y);
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        hasFocus_ = message == WM_SETFOCUS;
        if (BorderStyle() == THTMLBorderStyle::htFocused) RedrawBorder();
        return (message == WM_SETFOCUS ? OnEnter : OnExit)(this);
    }
    const TMouseMessage* mouse = FindMouseMessage(message);
    if (!mouse) return;
    const TShiftState shift = MessageShift(wParam) | (mouse->Double ? 1u << ssDouble : 0);
    (mouse->Down ? OnMouseDown : OnMouseUp)(this, mouse->Button, shift, x, y);
}

bool THtmlViewer::BorderRoom() const { return BorderStyle() != THTMLBorderStyle::htNone || InState(csDesigning); }

bool THtmlViewer::BorderShown() const {
    if (BorderStyle() == THTMLBorderStyle::htFocused && !InState(csDesigning))
        return hasFocus_;
    return BorderRoom();
}

void THtmlViewer::UpdateBorderRoom() {
    if (!HandleAllocated() || ((GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_BORDER) != 0) == BorderRoom()) return;
    SetStyleBits(WS_BORDER, BorderRoom());
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void THtmlViewer::RedrawBorder() {
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// The frame the system drew is painted over in the page's colour.
void THtmlViewer::PaintHiddenBorder() {
    if (!BorderRoom() || BorderShown()) return;
    HDC dc = GetWindowDC(Handle());
    if (!dc) return;  // nothing to paint on; the next paint tries again
    RECT window{};
    GetWindowRect(Handle(), &window);
    const int w = window.right - window.left, h = window.bottom - window.top;
    const TColor color = ThemedColor(PageColor());
    for (const RECT& edge : {RECT{0, 0, w, 1}, RECT{0, h - 1, w, h}, RECT{0, 0, 1, h}, RECT{w - 1, 0, w, h}})
        FillSolidRect(dc, edge, color);
    ReleaseDC(Handle(), dc);
}

}  // namespace kf
