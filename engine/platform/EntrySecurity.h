#pragma once
// Changes to one file-system entry that always act on the entry itself: a
// junction or symbolic link is changed as the link, never through it, so
// that nothing outside a tree is touched by work on the tree.
#include "engine/core/WinHandle.h"

#include <accctrl.h>

#include <string>
#include <string_view>

namespace kf {

// A handle to the entry itself; invalid when it cannot be opened or when the
// system would only open a link's target.
UniqueHandle OpenEntryItself(std::wstring_view path, DWORD access,
                            DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);

// An entry's owner and access list; both point into the descriptor, and
// either is null when it was not read.
struct TEntrySecurity {
    PSID Owner = nullptr;
    PACL Dacl = nullptr;
    TLocalMemory Descriptor;
};
// Reads the owner and access list of an object open with READ_CONTROL; a
// system error code, 0 on success.
DWORD ReadObjectSecurity(HANDLE object, SE_OBJECT_TYPE type, TEntrySecurity& security);
// Reads the entry's owner and access list; a system error code, 0 on success.
DWORD ReadEntrySecurity(std::wstring_view path, TEntrySecurity& security);
// The parts of Security that were read: owner and list where not null.
SECURITY_INFORMATION ReadSecurityParts(const TEntrySecurity& security);
// Writes those parts back onto the entry as they were read (the list's
// inheritance state included); a system error code, 0 on success.
DWORD WriteEntrySecurity(std::wstring_view path, const TEntrySecurity& security);

// Writes the owner and access list parts What onto an object open for them
// (a file entry or a registry key), with the privileges that hand ownership
// on held for the write; a system error code, 0 on success.
DWORD WriteObjectSecurity(HANDLE object, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner, PACL dacl);
// Grants User Access on top of the access list Current (Inheritance as in an
// EXPLICIT_ACCESS entry) and writes the list onto the object open with
// WRITE_DAC; a system error code, 0 on success.
DWORD GrantObjectAccess(HANDLE object, SE_OBJECT_TYPE type, PACL current, PSID user, DWORD access, DWORD inheritance);

// Makes the process's user the owner of the entry (also of one whose
// security it may not read) and, with GrantAccess, grants that user full
// access (inherited by subfolders for a folder). False with the failing
// step's error as the thread's last error. A file with other names
// (HasOtherNames) is never taken: its owner and list are those of every
// name, another user's too (ERROR_CANT_ACCESS_FILE).
bool TakeOwnershipAndGrantAccess(std::wstring_view path, bool grantAccess = true);

// Path without the extended-length prefix that the system's final paths
// carry ("\\?\" before a drive, "\\?\UNC\" before a server).
std::wstring WithoutExtendedPrefix(std::wstring_view path);
// Whether an entry opened as Given was reached as Reached (the handle's
// final path): true when no link on the way led elsewhere.
bool IsSameEntryPath(std::wstring_view given, std::wstring_view reached);
// The final path of an open handle, empty when it cannot be read.
std::wstring FinalPathOf(HANDLE handle);
// Whether the entry is a file with more than one name (hard links), or
// one whose names cannot be counted; false for a folder.
bool HasOtherNames(std::wstring_view path);
// Sets the entry's attributes to normal (clears read-only, hidden, system).
bool ClearEntryAttributes(std::wstring_view path);
// Marks the entry for deletion once its last handle closes.
bool DeleteEntryOnClose(std::wstring_view path);
// Renames the entry itself (a link as the link, never its target) to
// NewPath, which must not exist; false with the system's error otherwise.
bool RenameEntryItself(std::wstring_view path, const std::wstring& newPath);

}  // namespace kf
