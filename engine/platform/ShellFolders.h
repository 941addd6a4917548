#pragma once
// The folders behind the shell's special-folder identifiers (CSIDL). The
// user's profile settings win over the shell; the program-files folders
// follow the registry view.
#include <shlobj.h>

#include <optional>
#include <string>

namespace kf {

// The folder with a trailing backslash (the "shfolder.dll" answer, the last
// resort, comes in its short form without one); empty when nothing knows it.
std::wstring GetShellFolder(int csidl);
// The file-system path of a shell item; its short form when the long one is
// no existing folder. None for an item without a file-system path.
std::optional<std::wstring> GetPathFromIdList(PCIDLIST_ABSOLUTE list);
// "shfolder.dll"'s answer, in its short form.
std::optional<std::wstring> GetFolderPathFromShfolder(int csidl);

}  // namespace kf
