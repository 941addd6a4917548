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

// The property setters: a missing file is left alone (S_FALSE). Nothing is
// raised: the result is the first failing call's HRESULT, and a shortcut
// that could not take the property is not saved.

// Windows 8 and later do not pin the shortcut to the start screen when it is
// installed (start pin option 1).
HRESULT SetNoPinOnInstall(const std::wstring& shortcut);
// The start pin option: 0 with Default, else 2 with UserPinned, else 1.
HRESULT SetStartPinOption(const std::wstring& shortcut, bool userPinned, bool isDefault);
HRESULT SetAppUserModelId(const std::wstring& shortcut, const std::wstring& id);
// Not highlighted among the newly installed programs.
HRESULT SetExcludeFromShowInNewInstall(const std::wstring& shortcut);
HRESULT SetPreventPinning(const std::wstring& shortcut);
// The shortcut starts its program elevated (the link's run-as flag).
HRESULT SetShortcutRunAsAdmin(const std::wstring& shortcut);

// Creates the shell's shortcut object (CLSID_ShellLink) with the interface
// asked for. Replaceable for tests, because Wine's shortcuts keep no
// properties; returns the previous creator.
using TShellLinkCreator = HRESULT (*)(REFIID interfaceId, void** object);
TShellLinkCreator SetShellLinkCreator(TShellLinkCreator creator);

}  // namespace kf
