#include "ui/DialogChar.h"

#include "ui/WinControl.h"

namespace kf {

namespace {

// A control that takes characters itself (an edit, a list that searches as
// one types) keeps them; a button or a static text does not.
bool TakesDialogChar(const MSG& message) {
    if (message.message == WM_SYSCHAR) return true;
    if (message.message != WM_CHAR) return false;
    const LRESULT code =
        SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
    if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
    return (code & (DLGC_BUTTON | DLGC_STATIC | DLGC_RADIOBUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

wchar_t Upper(wchar_t c) {
    return static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
}

bool Broadcast(TWinControl& parent, WPARAM character) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(parent.Controls(i));
        if (!child || !child->HandleAllocated()) continue;
        if (SendMessageW(child->Handle(), CM_DIALOGCHAR, character, 0) != 0) return true;
        if (Broadcast(*child, character)) return true;
    }
    return false;
}

}  // namespace

bool IsAccel(wchar_t character, std::wstring_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] != L'&') return Upper(character) == Upper(text[i + 1]);
        ++i;  // "&&" is a plain "&"
    }
    return false;
}

bool CanFocus(TWinControl& control) {
    if (!control.HandleAllocated() || !IsWindowVisible(control.Handle())) return false;
    for (HWND window = control.Handle(); window; window = GetAncestor(window, GA_PARENT))
        if (!IsWindowEnabled(window)) return false;
    return true;
}

bool IsAccelOf(TWinControl& control, WPARAM character) {
    return IsAccel(static_cast<wchar_t>(character), control.Text()) && CanFocus(control);
}

bool DispatchDialogChar(const MSG& message) {
    if (!TakesDialogChar(message)) return false;
    TWinControl* control = TWinControl::FindControl(message.hwnd);
    if (!control) return false;
    TWinControl* form = control;  // or the outermost control, on a window that is no form
    while (form->Parent()) form = form->Parent();
    return Broadcast(*form, message.wParam);
}

}  // namespace kf
