#pragma once
// The files the setup placed itself, under its private access list, for
// this run alone: the media it extracted and removes again at the run's
// end. Only such a file may become an installed file without a copy (it is
// moved into place); a file anyone else may use or change (media beside
// the setup, a cache kept for later runs) is copied.
#include "engine/core/UniqueHandle.h"
#include "engine/platform/InheritedAccess.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

void AddPrivateStagingFile(const std::wstring& path);
// True when Path is such a file and was not given away before: a file
// moved into one place is not moved into another, so each such file is
// given away once.
bool TakePrivateStagingFile(const std::wstring& path);
// Forgets them all (a new run, or a test).
void ForgetPrivateStagingFiles();

// Moves a staging file just taken to Target, which must not exist, and
// gives it Access, the list a new file there gets; its attributes become
// normal and Size receives its size. A system error code, 0 on success;
// on failure the file is back under its staging name with its own list,
// or, where it cannot go back, deleted: left at Target with the staging
// list, it would be an installed file that nobody else may use and no
// undo record names.
// The file is held without sharing while it moves: one that anything else
// has open stays where it is (ERROR_SHARING_VIOLATION).
DWORD MoveStagingFileIntoPlace(const std::wstring& source, const std::wstring& target, const TNewFileAccess& access,
                               uint64_t& size);
// Test seam: the two steps that give a staging file its place, its new
// name and its new list, which a test makes fail where the system does not
// on cue. Null restores the system's own.
class IStagingPlacement {
public:
    virtual ~IStagingPlacement() = default;
    virtual bool Rename(void* file, std::wstring_view name) = 0;
    virtual DWORD SetAccess(void* file, const TNewFileAccess& access) = 0;
};
void SetStagingPlacement(IStagingPlacement* placement);
// Where a staging file moved into place went, to copy it to another place
// too: the name, with the file held open against changes and removal
// (Held) while it is still the file that was moved there. Empty otherwise.
std::wstring OpenMovedStagingFile(const std::wstring& source, UniqueHandle& held);

}  // namespace kf
