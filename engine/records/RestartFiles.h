#pragma once
// Files in use: set aside and deleted at the next restart, moves and
// deletions registered for the next restart, the staging files of
// replacements at restart, and self-registration at the next logon. Shared
// by the native engine's thread and the native replay.
#include "engine/records/PermissionOverride.h"

#include <atomic>
#include <string>
#include <string_view>

namespace kf {

// Set when the native engine or its replay left a file to be replaced or
// deleted at the next restart; "Apply Changes" then reports a restart.
extern std::atomic<bool> RebootNeeded;

// Deletes Path; a file that is locked (cannot be opened without sharing,
// or stays after the deletion) is, with SetAside, moved to Path + "." + N
// (first free N from 0) and that file deleted at the next restart. True
// exactly when a file is still present at Path afterwards. Backup receives
// the file's saved permissions when they were overridden (see
// OverrideFilePermissions); a file that stays has them written back.
bool DeleteOrRenameLockedFile(std::wstring_view path, bool setAside, bool& moved, TSavedSecurity* backup = nullptr);
// The first Path + "." + N (N from 0) that names no existing entry.
std::wstring FirstFreeNumberedName(std::wstring_view path);

// Registers the move of Source over Dest at the next restart, or Source's
// deletion when Dest is empty.
void MoveFileOnReboot(std::wstring_view source, std::wstring_view dest);
// A new empty staging file "move." + N in the product cache folder; its
// path is returned also when it could not be created.
std::wstring CreateMoveLogFile();
// A RunOnce value (HKLM for "ALLUSERS", else HKCU, in the setup platform's
// registry view) that registers File at the next logon: an ".exe" with
// "/regserver", anything else through Program (regsvr32) with "/s"; the undo
// record's entry withdraws it. Gives the registry's error code (0: written).
DWORD ScheduleRunOnceRegistration(std::wstring_view program, std::wstring_view file);
// The value ScheduleRunOnceRegistration writes.
std::wstring RunOnceRegistrationCommand(std::wstring_view program, std::wstring_view file);

}  // namespace kf
