#pragma once
// Accelerator characters. A character typed with Alt held, or typed while
// a button-like control has the focus, is offered to the controls of its
// form as the dialog-character message; a control whose caption marks that
// character with "&" acts on it (a click, the focus) and answers nonzero,
// and the character goes no further.
#include <windows.h>

#include <string_view>

namespace kf {

class TWinControl;

// wParam: the character. A control that acts on it answers nonzero.
inline constexpr UINT CM_DIALOGCHAR = 0xB006;

// Whether Text marks Character (in any letter case) as its accelerator:
// "&" before it, "&&" standing for a plain "&".
bool IsAccel(wchar_t character, std::wstring_view text);
// Whether Control's window is visible and it and its parents are enabled.
bool CanFocus(TWinControl& control);
// Whether Character is Control's accelerator (by its caption) and Control
// can take the focus: only then does a control act on a dialog character.
bool IsAccelOf(TWinControl& control, WPARAM character);
// Offers the character of a WM_SYSCHAR, or of a WM_CHAR to a button-like
// control, to every windowed control of the form in turn; true when one
// took it (the message is then not dispatched).
bool DispatchDialogChar(const MSG& message);

}  // namespace kf
