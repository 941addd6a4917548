#pragma once
// Creating, updating and deleting from an archive: the request becomes a
// 7-Zip command line that 7-Zip's own parser reads, so every switch text
// that 7-Zip accepts is accepted here, then 7-Zip's update runs.
#include "archive/PasswordSource.h"
#include "archive/ZovLib.h"

namespace kf::zov {

struct UpdateRequest {
    const wchar_t* Archive = nullptr;
    int32_t Update = kUpdateAdd;
    const TSZW_TARGETFILES* Entries = nullptr;  // files to add, or members to delete
    const TSZW_TARGETFILES* Exclude = nullptr;
    const wchar_t* Switches = nullptr;
    bool Deleting = false;
    ArchiveProgressCallback Progress = nullptr;
    ArchiveQueryCallback Query = nullptr;
};

// Throws ArchiveFailure.
void RunUpdate(const UpdateRequest& request, PasswordSource& password);

}  // namespace kf::zov
