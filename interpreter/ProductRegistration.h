#pragma once
// The installed product's records outside its files: the uninstall entry
// that the system's program list shows (the Uninstall key followed by
// "TITLE"), the IdentCache record that later runs find the product cache
// by, and the instance file in the cache. The keys are under
// HKEY_LOCAL_MACHINE when "ALLUSERS" is true, else HKEY_CURRENT_USER.
#include <windows.h>

#include <string>

#include "engine/records/SwidTags.h"

namespace kf {

inline constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Whose the title's uninstall entry is, by the cache folder it names (as
// SwidTags.h takes it).
TTitleHolder TitleHolder();
// The newer build (its title, version and cache folder) whose uninstall
// entry this product's title names, where that build is still installed
// (the cache folder the entry names holds its instance file, and its
// product is registered there, by Windows Installer or the native engine)
// and its "DisplayVersion" is greater than this build's: an install would
// write its older entry over it, and the newer build could no longer be
// removed from the list of programs. Empty where the entry is this
// build's, or an older or equal build's (an upgrade takes the title over),
// or one that is gone, or names no instance file: there is no proof then
// that another build still needs it.
std::wstring NewerBuildHoldingTitle();

// Writes the uninstall entry and the IdentCache record for the product
// cache folder CacheFolder (trailing backslash). Raises EEngineError when a
// key cannot be written.
void RegisterProduct(const std::wstring& cacheFolder);
// Deletes both keys where they name the product cache folder of this build
// (ProductCacheFolderIn for "ALLUSERS"): a key of the same name that names
// another build's folder stays. A key already gone is no error. False when
// a key of this build's could not be deleted.
bool UnregisterProduct();

// Whether CacheFolder (trailing backslash) holds this product as an install
// kept it: the uninstall entry or the IdentCache record names it, or it
// holds the instance file or the undo record of this product. A folder
// that only lies where the cache would (the user's own copy of the package
// there) is not the product's.
bool HoldsInstalledProduct(const std::wstring& cacheFolder);

// "instance.dat" in CacheFolder: product code, revision code, "TITLE".
void WriteInstanceFile(const std::wstring& cacheFolder);

}  // namespace kf
