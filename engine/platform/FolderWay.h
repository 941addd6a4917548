#pragma once
// The way to a folder an elevated setup trusts. A folder whose own list
// keeps others out can still be renamed away and replaced by whoever may
// change a folder above it, and a link on its way leads wherever the link's
// owner points it: the way is checked as well as the folder.
#include <windows.h>

#include <string>

namespace kf {

// Whether nobody but the trusted (TrustedEntries.h: the administrators,
// the system, the installer service and the setup's user) can change
// which folder Path leads to. Every folder above Path up to its volume's
// root, on the path as given and on the path at which it is reached (its
// links followed), is owned by the trusted and grants kRenameRights to
// them alone; every link on the given path above Path (a junction, a
// symbolic link, a volume's alias) is, as the link, owned by and writable
// by the trusted alone: a link that the system or the administrators made
// in a folder only they may change leads where they set it. Path itself
// (which need not exist) is not looked at: CheckPrivateFolder checks the
// folder. 0 when nobody else can; otherwise ERROR_ACCESS_DENIED (someone
// else could), ERROR_BAD_PATHNAME (no full path below a volume's root) or
// the system's error for a folder on the way that cannot be opened or read.
DWORD CheckFolderWay(const std::wstring& path);

// The path at which Path is reached: the final path of its parent (its
// links followed, a drive's alias resolved) with Path's own name, without a
// trailing backslash; empty when the parent cannot be opened.
std::wstring ReachedFolderPath(const std::wstring& path);

}  // namespace kf
