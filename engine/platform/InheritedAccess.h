#pragma once
// The access list a new file gets in a folder, computed once per folder,
// and giving it (or none) to a file through an open handle: a file the
// engine moves into place from its private staging copy keeps the staging
// copy's list until then.
#include <windows.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace kf {

struct TNewFileAccess {
    std::vector<BYTE> List;  // an ACL's bytes
    bool Inherited = false;  // from the folder, else the token's default list
    // The label part (an ACL's bytes): the label the folder passes on to
    // files, or an empty list (no label) when it passes none on.
    std::vector<BYTE> Label;
};

// What a new file in a folder whose list is FolderList (null: none) gets:
// the folder's entries that files inherit, each as an inherited entry of
// its own (no inheritance flags, generic rights as file rights, the
// creator's owner and group entries for Owner and Group), or, where the
// folder passes nothing on, DefaultList as it stands.
TNewFileAccess InheritedFileAccess(const ACL* folderList, const std::vector<BYTE>& defaultList, PSID owner,
                                   PSID group);
// The label part a new file in a folder whose label part is FolderLabel
// (null: none) gets: the folder's label entries that files inherit, as
// inherited entries of its own; an empty list when there are none.
std::vector<BYTE> InheritedFileLabel(const ACL* folderLabel);
// The same for a folder on disk (list and label), with the process token's owner, group and
// default list. A system error code, 0 on success; a folder that passes
// nothing on to a token with no default list is ERROR_INVALID_ACL: such a
// file would be open to everyone, and a file the system creates decides
// that itself.
DWORD ReadNewFileAccess(const std::wstring& folder, TNewFileAccess& access);

// Gives the open file (with WRITE_DAC and WRITE_OWNER) Access as its list
// and label: a file moved from a labelled staging folder leaves the staging
// label behind.
DWORD SetFileAccess(HANDLE file, const TNewFileAccess& access);

// The lists of the target folders of one command, each read once.
class TNewFileAccessCache {
public:
    // Null when the folder's list cannot be read.
    const TNewFileAccess* Find(const std::wstring& folder);

private:
    std::unordered_map<std::wstring, TNewFileAccess> lists_;
};

}  // namespace kf
