#pragma once
// The input box: a caption, a prompt, an edit field, OK and Cancel. Reached
// through a small interface so that tests never open one; the default is a
// system dialog box built in memory.
#include <windows.h>

#include <string>

namespace kf {

class IInputBox {
public:
    virtual ~IInputBox() = default;
    // True with Value when the user pressed OK; Value is the edit's start text.
    virtual bool Query(const std::wstring& caption, const std::wstring& prompt, HWND owner, std::wstring& value) = 0;
};
// Replaces the box (tests); null restores the system's.
void SetInputBox(IInputBox* box);

// Modal, owned by Owner. False (Value as it was) when the user cancelled or
// the box could not be shown.
bool InputQuery(const std::wstring& caption, const std::wstring& prompt, HWND owner, std::wstring& value);

}  // namespace kf
