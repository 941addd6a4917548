#pragma once
// Before a page shows, it is brought up to the script's state: each
// control's base text (its text at the page's first preparation, kept in a
// text cache) is expanded afresh, bound controls take their variable's
// value, readme and licence texts are loaded from the dialog folder, the
// page form's handlers are attached by control class, and the page rules
// run. Detaching undoes the handler attachments of the page being left.
#include <windows.h>

#include <initializer_list>
#include <string>

#include "dialogs/PageTexts.h"

namespace kf {

class TControl;
class TPoolTemplate;

// Nothing in a silent run. A name that is not registered raises.
void PrepareDialogPage(const std::wstring& name);
void DetachDialogPage(const std::wstring& name);

// A control's value: the expanded variable its Hint names, when that
// variable exists.
bool BoundValue(const TControl& control, std::wstring& value);

// The first support file of the dialog folder named Base, in the current
// language or without one, with each of Extensions in turn; empty when
// there is none.
std::wstring FindSupportFile(const std::wstring& base, std::initializer_list<const wchar_t*> extensions);

// The window handle of the page detached last; the next display hides it.
HWND DetachedPageWindow();

}  // namespace kf
