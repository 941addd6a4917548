#pragma once
// Whether anyone beyond the machine's administrators could have changed a
// file or folder: an elevated run acts only on records (such as the native
// uninstall logs) that no ordinary user could have written. For what an
// elevated run trusts, the user's own programs that are not elevated count
// as others too: they share the user but not the elevation.
#include <windows.h>

#include <string_view>

namespace kf {

// What lets someone change an entry, or give themselves that right.
inline constexpr ACCESS_MASK kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                            FILE_DELETE_CHILD | FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC |
                                            WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED;
// What lets someone rename, delete or replace an entry below a folder, or
// the folder itself, or give themselves that right: the rights a folder on
// the way to a trusted one may grant the trusted alone. (Adding an entry,
// which the common application data and a volume's root grant every user,
// renames nothing.)
inline constexpr ACCESS_MASK kRenameRights =
    DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | MAXIMUM_ALLOWED;

// Owner and every write-granting entry of the access list belong to the
// administrators, the local system, the installer service or User (the
// running process's own user). A missing access list (everyone has every
// right) fails; entries that only pass on to children are not counted.
bool IsWritableOnlyByTrusted(PSID owner, PACL dacl, PSID user);
// The same for the entries that grant any of Rights: the owner and those
// entries belong to the trusted.
bool GrantsOnlyTrusted(PSID owner, PACL dacl, PSID user, ACCESS_MASK rights);
// The same for an entry on disk, read as the entry itself (never through a
// link); false when its security cannot be read.
bool IsEntryWritableOnlyByTrusted(std::wstring_view path);
// GrantsOnlyTrusted for the entry open with READ_CONTROL, with the running
// process's user: 0 when it holds; ERROR_ACCESS_DENIED or the system's error.
DWORD CheckEntryGrants(HANDLE entry, ACCESS_MASK rights);

// The entry is kept from the user's programs that are not elevated: its
// label (Label: the label part of its security, null when it has none)
// forbids writing to processes below high integrity, or the
// administrators, the local system or the installer service own it and
// nobody else may write it (not even User).
bool IsKeptFromUnelevated(PSID owner, PACL dacl, PACL label);
// Whether the running setup must keep what it trusts from its user's
// programs that are not elevated: it is elevated itself. Wine keeps no
// label and makes every file its user's, so nothing there would pass: under
// Wine the rule is left out.
bool ShutsOutUnelevated();
// Whether the entry open with READ_CONTROL may be trusted: only trusted
// principals (the setup's user among them) may change it, and with
// ShutOutUnelevated it is also kept from the user's programs that are not
// elevated. 0 when it may; ERROR_ACCESS_DENIED or the system's error.
DWORD CheckTrustedEntry(HANDLE entry, bool shutOutUnelevated);

}  // namespace kf
