#include "ui/DialogKey.h"

#include "ui/Buttons.h"
#include "ui/DialogChar.h"
#include "ui/Form.h"

namespace kf {

namespace {

// Enter on the keyboard: a key-down message, or, while no window of the
// active one has the focus, the system key-down the active window gets
// instead (without Alt, its context bit is clear).
bool IsPlainEnter(const MSG& message) {
    if (message.wParam != VK_RETURN || GetKeyState(VK_CONTROL) < 0) return false;
    if (message.message == WM_KEYDOWN) return true;
    return message.message == WM_SYSKEYDOWN && (message.lParam & (1 << 29)) == 0;
}

}  // namespace

LRESULT KeyDownDialogCode(const MSG& message) {
    MSG asked = message;
    asked.message = WM_KEYDOWN;
    return SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&asked));
}

bool ControlKeepsKey(const MSG& message, LRESULT code) {
    return (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0 || SendMessageW(message.hwnd, CB_GETDROPPEDSTATE, 0, 0);
}

bool IsEnterKeyDown(LPARAM dialogCodeMessage) {
    const auto* message = reinterpret_cast<const MSG*>(dialogCodeMessage);
    return message && message->message == WM_KEYDOWN && message->wParam == VK_RETURN;
}

LRESULT EnterClickingButtonCode(LPARAM dialogCodeMessage) {
    return DLGC_BUTTON | (IsEnterKeyDown(dialogCodeMessage) ? DLGC_WANTMESSAGE : 0);
}

bool DispatchDialogEnter(const MSG& message) {
    if ((message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) || !IsPlainEnter(message)) return false;
    TWinControl* control = TWinControl::FindControl(message.hwnd);
    TCustomForm* form = GetParentForm(control);
    if (!form) return false;
    const LRESULT code = KeyDownDialogCode(message);
    if (ControlKeepsKey(message, code)) return false;
    auto* focused = dynamic_cast<TButton*>(control);
    TButton* button = focused && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? focused
                                                                                      : form->ButtonWhere(&TButton::Default);
    if (!button || !CanFocus(*button)) return false;
    button->Click();
    return true;
}

}  // namespace kf
