#pragma once
// Whether the run may use a folder that holds what it later reads, replays
// or deletes: decided here, by whose folder it is. The run's own folders
// (the product cache and its blocks, the staging and backup folders, the
// run's own undo folder) are made private by the run and held to the
// product cache's check: the folder and its way kept from others. A folder
// the script names (the log set "NATIVE_LOGGING" names) is the script's
// choice, as the folders it installs into are: it is used as it stands,
// never made over, set aside, or walked and taken over, and it must be a
// folder, no link in its place. For an elevated run it must also pass the
// run's own check: the record in it is replayed with rights the user's
// programs do not have, and whoever could change it could have the replay
// delete or change anything.
#include <windows.h>

#include <string>

namespace kf {

enum class TFolderOwner { Run, Script };

// Whether what the run replays acts with rights its user's own programs may
// not have: the process is elevated (a test puts in another answer, and
// gets the former query back).
bool RunIsElevated();
using TElevationQuery = bool (*)();
TElevationQuery SetElevationQuery(TElevationQuery query);

// The check of an existing folder the script names, for a run elevated or
// not: 0 when it may be used; ERROR_DIRECTORY (no folder),
// ERROR_REPARSE_ATTRIBUTE_CONFLICT (a link in its place), ERROR_ACCESS_DENIED
// (others could change it, for an elevated run) or the system's error.
DWORD CheckScriptFolder(const std::wstring& folder, bool elevated);
// Whether the run may use Folder under the rule of its owner; false for a
// missing one. A refused folder gets a line in the trace.
bool MayUseFolder(const std::wstring& folder, TFolderOwner owner);

// The check of a folder the run takes payload or libraries from other than
// the one it was started from (the sources the install ran from, a folder
// picked for them, the patched product's folder): whoever could change it
// would choose what an elevated run installs and loads, so such a run holds
// it to its own check, and every entry below it as well (no link, changed by
// the trusted alone), and a refused one gets a line in the trace. A run that
// is not elevated reads it with no more rights than its user has. 0 when it
// may be read, else the error of the first check that failed.
DWORD CheckSourceFolder(const std::wstring& folder);

}  // namespace kf
