#pragma once
// What "Apply Changes" keeps in the product cache folder so that later runs
// can maintain or remove the product without the setup medium, and how the
// folder goes when the product is removed.
#include <string>

namespace kf {

// The names of the cached setup's files: the base is the setup's file name
// without extension (the package path's base name).
struct TCachedSetup {
    std::wstring Folder;        // the product cache folder, trailing backslash
    std::wstring Base;          // setup base name
    std::wstring Language;      // the selected language, may be empty
    std::wstring RanPackage;    // the package copy Windows Installer ran, may be empty
};

// Copies the setup executable, its package, payload archive, archive library
// and splash picture from the executable's folder into the cache folder, as
// FillProductCache does, and gives the copy of the executable. Raises
// EEngineError when a copy fails.
std::wstring CopySetupIntoCache(const TCachedSetup& setup);
// Whether Folder holds such a copy, the executable's and the files beside
// it of the package base name Base, and nothing else.
bool HoldsOnlySetupCopy(const std::wstring& folder, const std::wstring& base);

// Copies the setup executable, its package (unless it is the copy that
// Windows Installer ran from the folder, which stays as it ran), payload
// archive, archive library and splash picture from the executable's
// folder, and writes the
// state file, the deferred command list and the language file. Raises
// EEngineError when the state or list files cannot be written.
void FillProductCache(const TCachedSetup& setup);

// The state file alone, written again (EEngineError when it cannot be).
void SaveCachedState(const TCachedSetup& setup);

// Empties and removes the folder. A folder that resists (the running
// setup's own copy in it) is renamed to the first free "~N" beside it and
// it, the executable copy and the archive library are deleted at the next
// restart. A folder that fails its check (TrustedDeletion.h), or that
// holds another product's setup (OtherProductIn), is left as it stands,
// with nothing of it deleted then either.
void RemoveProductCache(const std::wstring& folder);

}  // namespace kf
