#pragma once
// The file picker: an open or save dialog. Reached through a small
// interface so that tests never open one; the default is the system's
// common dialog.
#include <windows.h>

#include <string>

namespace kf {

struct TFileBrowse {
    std::wstring Title;
    bool Save = false;  // a save dialog that asks before overwriting, else an open dialog
    std::wstring DefaultExtension;  // appended to a typed name without one
    std::wstring InitialFolder;
    // Pairs of a description and its patterns (joined by ";"), all separated
    // by "|"; empty: all files.
    std::wstring Filter;
};

class IFilePicker {
public:
    virtual ~IFilePicker() = default;
    // True with Path (the chosen file's full path) when the user chose one.
    virtual bool PickFile(const TFileBrowse& request, HWND owner, std::wstring& path) = 0;
};
// Replaces the picker (tests); null restores the system's.
void SetFilePicker(IFilePicker* picker);

// The filter as the common dialog takes it: "|" made NUL, ended by two NULs.
std::wstring CommonDialogFilter(const std::wstring& filter);

// Path is cleared first; true with the chosen file.
bool BrowseForFile(const TFileBrowse& request, HWND owner, std::wstring& path);

}  // namespace kf
