#pragma once
// Installed shortcut files (".lnk"): creating them, and the shell properties
// written into them through the shortcut object's own property store.
#include <windows.h>

#include <string>

namespace kf {

// What a new shortcut file holds. ShowCommand is an SW_ value.
struct TShellLinkFields {
    std::wstring Target, Arguments, WorkingFolder, Description, IconFile;
    int IconIndex = 0;
    int ShowCommand = SW_SHOWNORMAL;
};

// Writes the shortcut file Link (replacing one that is there). Nothing is
// raised: the result is the first failing call's HRESULT.
HRESULT CreateShellLink(const std::wstring& link, const TShellLinkFields& fields);

// Marks the shortcut so that Windows 8 and later do not pin it to the start
// screen when it is installed (start pin option 1). A missing file is left
// alone (S_FALSE). Nothing is raised: the result is the first failing call's
// HRESULT, and a shortcut that could not take the mark is not saved.
HRESULT SetNoPinOnInstall(const std::wstring& shortcut);

// Creates the shell's shortcut object (CLSID_ShellLink) with the interface
// asked for. Replaceable for tests, because Wine's shortcuts keep no
// properties; returns the previous creator.
using TShellLinkCreator = HRESULT (*)(REFIID interfaceId, void** object);
TShellLinkCreator SetShellLinkCreator(TShellLinkCreator creator);

}  // namespace kf
