#pragma once
// Where an installed product keeps its private cache (a copy of the setup,
// its state file, its native install logs) and how later runs find it: the
// cache root and its candidates, and the registry record per product code
// under "SOFTWARE\Pellowbrin\Kestrelforge\Ident.Cache\".
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kf {

inline constexpr std::wstring_view kIdentCacheKey = L"SOFTWARE\\Pellowbrin\\Kestrelforge\\Ident.Cache\\";

// The root under which product cache folders live, with a trailing
// backslash ("OVERRIDECACHE" comes back as written). For an all-users
// product the per-user record is not consulted.
std::wstring GetCacheRoot(bool allUsers);
// The root later runs look in once the product is no longer registered:
// "OVERRIDECACHE", else the default root.
std::wstring UnregisteredCacheRoot(bool allUsers);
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
// CheckPrivateFolder where it is reached, and the way to it CheckFolderWay
// (nobody else may rename or replace a folder above it, nor redirect a link
// on its way). A folder that fails is set aside under a new name and made
// anew; with AllowFresh, one that cannot be set aside (another user holds
// it open) stays, and a fresh folder beside it ("{revision}-{GUID}") is the
// run's from then on (ProductCacheFolderIn gives it; "Apply Changes"
// registers it, where later runs find it). A way that fails is mended by
// neither: nothing is made. An all-users folder is neither made nor
// replaced by a run that is not elevated. A folder that holds another
// product's setup (OtherProductIn) is refused as it stands. The folder
// used, with a trailing backslash; empty (the last error says why) when
// none can be used.
std::wstring CreateCacheFolder(const std::wstring& path, bool allUsers, bool allowFresh = false);
// Whether the run may read what an existing cache folder holds (state,
// lists, logs, a cached setup): the folder and its way pass the checks of
// CreateCacheFolder. False for a missing folder; one that fails is
// refused for the rest of the run (the trace says why) until
// CreateCacheFolder replaced it.
bool MayReadCacheFolder(const std::wstring& path);
// That check of an existing folder and its way, nothing remembered: 0 when
// it passes, else the error that says why.
DWORD CheckCacheFolder(const std::wstring& path);
// How CreateCacheFolder makes a folder (the system's calls with the
// folder's access list, unless a test put in a call that fails as it does
// on a full disk or without the rights); gives the former one.
using TCacheFolderCreation = bool (*)(const std::wstring& path, bool allUsers);
TCacheFolderCreation SetCacheFolderCreation(TCacheFolderCreation create);
// The cache folders CreateCacheFolder made in this run (trailing
// backslash), fresh ones included; not those it found.
std::vector<std::wstring> CacheFoldersMadeByRun();
// Whether Name names a cache folder of Revision: the revision code itself,
// or a fresh folder that took the place of one in the way
// ("{revision}-{GUID}").
bool IsCacheFolderName(std::wstring_view name, std::wstring_view revision);
// The revision code's folder that Folder stands in for when it is a fresh
// one (beside it, no trailing backslash); any other folder as given.
std::wstring RevisionCacheFolder(const std::wstring& folder);
// The product's cache folder of Revision (trailing backslash) under the
// all-users or the per-user cache root: the fresh folder of this run or
// the registered one where one took its place, else the revision code.
std::wstring CacheFolderOf(bool allUsers, const std::wstring& revision);
// That folder of the run's revision code.
std::wstring ProductCacheFolderIn(bool allUsers);
// The product's cache folder for "ALLUSERS", made and checked by
// CreateCacheFolder (a fresh one allowed); EEngineError when it cannot be
// used, saying so when another product's setup holds it.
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
