#pragma once
// The run's private place for what an install replaces. A file that an
// install overwrites is moved into it (copied, from another volume) after
// its undo entry names it and before the new file is written, so that a
// rollback can put the very same file back. The place is the folder
// "backup" of the support folder, made with the private access list on
// first use; the backups are deleted when the install commits, and the
// folder goes with the support folder.
#include <windows.h>

#include <string>

namespace kf {

// A new name in the backup folder, which is made when missing; empty when
// there is no support folder or the folder cannot be made (or is a link).
std::wstring NewNativeBackupPath();
// Moves File to Backup: a rename, which keeps the file itself (times,
// attributes, security, links to it). A file on another volume is copied
// (whole or not at all) and stays in place. 0 or the system error.
DWORD KeepNativeBackup(const std::wstring& file, const std::wstring& backup);
// Puts Backup in File's place, over whatever is there; 0 or the system error.
DWORD PutNativeBackupBack(const std::wstring& backup, const std::wstring& file);
// The install committed: the backups are deleted.
void RemoveNativeBackups();
// After a rollback: the folder goes when every backup went back.
void RemoveEmptyNativeBackupFolder();

}  // namespace kf
