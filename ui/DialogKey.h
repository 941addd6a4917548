#pragma once
// Enter in a form: it presses the focused push button, else the form's
// default button. A control that takes Enter itself claims it by its
// dialog code (DLGC_WANTALLKEYS or DLGC_WANTMESSAGE for that key: a
// multi-line edit, a list opening a folder, a button that clicks itself),
// and a combo box keeps it while its list is dropped down. A modal form's
// Escape asks the control the same way.
#include <windows.h>

namespace kf {

// The dialog code that Message's window answers for its key, asked as a
// key-down (a system key-down stands for one while no window has the focus).
LRESULT KeyDownDialogCode(const MSG& message);
// Whether that window keeps the key itself: by Code, its dialog code for
// the key, or as a combo box whose list is dropped down.
bool ControlKeepsKey(const MSG& message, LRESULT code);
// For a WM_GETDLGCODE handler: whether its lParam (the message, or none)
// is Enter going down.
bool IsEnterKeyDown(LPARAM dialogCodeMessage);
// The dialog code of a button that clicks itself on Enter: a button's, and
// Enter is claimed.
LRESULT EnterClickingButtonCode(LPARAM dialogCodeMessage);
// True when the message was Enter and a button was pressed for it (it is
// then not dispatched).
bool DispatchDialogEnter(const MSG& message);

}  // namespace kf
