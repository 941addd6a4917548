#pragma once
// Where an installed product keeps its private cache (a copy of the setup,
// its state file, its native install logs) and how later runs find it: the
// cache root and its candidates, and the registry record per product code
// under "SOFTWARE\Pellowbrin\Kestrelforge\Ident.Cache\".
#include <windows.h>

#include <string>
#include <string_view>

namespace kf {

inline constexpr std::wstring_view kIdentCacheKey = L"SOFTWARE\\Pellowbrin\\Kestrelforge\\Ident.Cache\\";

// The root under which product cache folders live, with a trailing
// backslash ("OVERRIDECACHE" comes back as written). For an all-users
// product the per-user record is not consulted.
std::wstring GetCacheRoot(bool allUsers);
// The revision code that names the run's product cache folder: in a patch
// build the patched product's.
const std::wstring& CacheRevisionCode();
// Whether the all-users root serves this run: false when the per-user
// state file exists and PackagePath's folder holds no cached setup, and for
// a run that is not elevated while the all-users folder is missing.
bool UseCommonCacheRoot(std::wstring_view packagePath);
// The ".dat" file of a cached setup in Folder (zov.lib beside B.dat, B.exe,
// B.res and B.par), or empty.
std::wstring FindCachedSetupDat(std::wstring_view folder);
// The registered cache folder of Code followed by Code, or empty.
std::wstring GetIdentCacheEntry(std::wstring_view code);
// Path as a cache folder an elevated setup may trust, with its missing
// parents: made when missing (an all-users one writable by administrators
// and the system only, users reading; a per-user one private to the
// setup's user); one that exists, and one just made, must pass
// CheckPrivateFolder, and one that fails is set aside under a new name and
// made anew. An all-users folder is neither made nor replaced by a run that
// is not elevated. False (the last error says why) when it cannot be used.
bool CreateCacheFolder(const std::wstring& path, bool allUsers);
// The product's cache folder (its revision code, trailing backslash) under
// the all-users or the per-user cache root.
std::wstring ProductCacheFolderIn(bool allUsers);
// The product's cache folder for "ALLUSERS", made and checked by
// CreateCacheFolder; EEngineError when it cannot be used.
std::wstring GetProductCacheFolder();

// A web build whose "#CACHESOURCES#" reads "FALSE" removes the blocks it
// downloaded from the product cache at the end of the run.
bool RemovesDownloadedMedia();

// Whether "ALLUSERS" reads true: the product is installed for all users.
bool IsAllUsersProduct();
// Where the product's registry records go: HKEY_LOCAL_MACHINE for an
// all-users product, else HKEY_CURRENT_USER.
HKEY ProductRegistrationRoot();

// Program files for an administrator, else the user's profile folder;
// trailing backslash.
std::wstring GetDefaultInstallRoot();
bool IsNtAdministrator();

// The default value of the Ident.Cache key of Code under Root; false when
// the key cannot be opened.
bool ReadIdentCacheFolder(HKEY root, std::wstring_view code, std::wstring& folder);

}  // namespace kf
