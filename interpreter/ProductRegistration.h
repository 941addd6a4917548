#pragma once
// The installed product's records outside its files: the uninstall entry
// that the system's program list shows (the Uninstall key followed by
// "TITLE"), the IdentCache record that later runs find the product cache
// by, and the instance file in the cache. The keys are under
// HKEY_LOCAL_MACHINE when "ALLUSERS" is true, else HKEY_CURRENT_USER.
#include <windows.h>

#include <string>

namespace kf {

inline constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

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
