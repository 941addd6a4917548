#pragma once
// The folder picker. The dialog is reached through a small interface so that
// tests never open one; the default is the system's dialog.
#include <windows.h>

#include <string>
#include <string_view>

namespace kf {

class IFolderPicker {
public:
    virtual ~IFolderPicker() = default;
    // True with Path when the user chose a folder.
    virtual bool PickFolder(std::wstring_view title, std::wstring_view startFolder, HWND owner,
                            std::wstring& path) = 0;
};
// Replaces the picker (tests); null restores the system's.
void SetFolderPicker(IFolderPicker* picker);

// Path is cleared first; true with the chosen folder. From Windows Vista on
// the file dialog in folder mode (StartFolder as its default folder), before
// it the shell's folder browser (StartFolder as the root the user cannot leave).
bool BrowseForFolder(std::wstring_view title, std::wstring_view startFolder, std::wstring& path, HWND owner);

}  // namespace kf
