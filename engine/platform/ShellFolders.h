#pragma once
// The folders behind the shell's special-folder identifiers (CSIDL). The
// user's profile settings win over the shell; the program-files folders
// follow the registry view.
#include <shlobj.h>

#include <map>
#include <optional>
#include <string>

namespace kf {

// The folder with a trailing backslash (the "shfolder.dll" answer, the last
// resort, comes in its short form without one); empty when nothing knows it.
std::wstring GetShellFolder(int csidl);

// While one lives, GetShellFolder on its thread answers an identifier it
// answered before from memory: for a step that asks for the same folders
// again and again and changes none of them (the bootstrap asks for the
// common application data folder four times, each a round through the
// shell's item lists). A memo made while another lives adds nothing.
class TShellFolderMemo {
public:
    TShellFolderMemo();
    ~TShellFolderMemo();
    TShellFolderMemo(const TShellFolderMemo&) = delete;
    TShellFolderMemo& operator=(const TShellFolderMemo&) = delete;

private:
    std::map<int, std::wstring> answers_;
    bool owner_;
};
// The file-system path of a shell item; its short form when the long one is
// no existing folder. None for an item without a file-system path.
std::optional<std::wstring> GetPathFromIdList(PCIDLIST_ABSOLUTE list);
// "shfolder.dll"'s answer, in its short form.
std::optional<std::wstring> GetFolderPathFromShfolder(int csidl);

}  // namespace kf
