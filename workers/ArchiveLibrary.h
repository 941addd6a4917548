#pragma once
// The engine's binding to the archive library "zov.lib" beside the
// executable: the library's eight functions, bound at run time by name on
// first use. Tests put a fake in its place.
#include "archive/ZovLib.h"

namespace kf {

struct ArchiveLibrary {
    decltype(&::CreateArchive) CreateArchive;
    decltype(&::ExtractArchive) ExtractArchive;
    decltype(&::TestArchive) TestArchive;
    decltype(&::DeleteFromArchive) DeleteFromArchive;
    decltype(&::OpenListArchive) OpenListArchive;
    decltype(&::CloseListArchive) CloseListArchive;
    decltype(&::GetLastArchiveError) GetLastArchiveError;
    decltype(&::Set7zipDllDirectory) Set7zipDllDirectory;
};

// The library in use: the fake when one is set, else "zov.lib" from the
// executable's folder (loaded by full path, never searched for). Raises
// EEngineError when it cannot be loaded or lacks a function.
const ArchiveLibrary& TheArchiveLibrary();

// Tests: use Fake (kept by the caller) in place of the library; nullptr
// goes back to the real one.
void UseArchiveLibrary(const ArchiveLibrary* fake);

}  // namespace kf
