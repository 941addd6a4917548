#pragma once
// Whether anyone beyond the machine's administrators could have changed a
// file or folder: an elevated run acts only on records (such as the native
// uninstall logs) that no ordinary user could have written.
#include <windows.h>

#include <string_view>

namespace kf {

// Owner and every write-granting entry of the access list belong to the
// administrators, the local system, the installer service or User (the
// running process's own user). A missing access list (everyone has every
// right) fails; entries that only pass on to children are not counted.
bool IsWritableOnlyByTrusted(PSID owner, PACL dacl, PSID user);
// The same for the entries that grant any of Rights: the owner and those
// entries belong to the trusted.
bool GrantsOnlyTrusted(PSID owner, PACL dacl, PSID user, ACCESS_MASK rights);
// What lets someone rename, delete or replace an entry below a folder, or
// the folder itself, or give themselves that right: the rights a folder on
// the way to a trusted one may grant the trusted alone. (Adding an entry,
// which the common application data and a volume's root grant every user,
// renames nothing.)
inline constexpr ACCESS_MASK kRenameRights =
    DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | MAXIMUM_ALLOWED;
// The same for an entry on disk, read as the entry itself (never through a
// link); false when its security cannot be read.
bool IsEntryWritableOnlyByTrusted(std::wstring_view path);

}  // namespace kf
