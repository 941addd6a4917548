#pragma once
// Extraction and test of one archive.
#include "archive/PasswordSource.h"
#include "archive/ZovLib.h"

namespace kf::zov {

struct ExtractRequest {
    const wchar_t* Archive = nullptr;
    const wchar_t* TargetFolder = nullptr;  // unused when testing
    const TSZW_TARGETFILES* Members = nullptr;
    bool Flat = false;
    bool Testing = false;
    ArchiveProgressCallback Progress = nullptr;
    ArchiveOverwriteCallback Overwrite = nullptr;
};

// Throws ArchiveFailure.
void RunExtraction(const ExtractRequest& request, PasswordSource& password);

}  // namespace kf::zov
