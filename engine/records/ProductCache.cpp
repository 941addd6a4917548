#include "engine/records/ProductCache.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/FolderWay.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/ShellFolders.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/UserToken.h"
#include "engine/records/InstanceFile.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <utility>
#include <vector>

namespace kf {

namespace {

std::wstring ParentFolder(std::wstring_view path) { return ExtractFilePath(ExcludeTrailingBackslash(path)); }

std::wstring LastFolderName(std::wstring_view path) { return ExtractFileName(ExcludeTrailingBackslash(path)); }

// The per-user record, or the machine record when the per-user one is
// missing or names a folder that is gone (the per-user one is skipped
// entirely for an all-users product).
std::wstring RegisteredFolder(std::wstring_view code, bool skipUser) {
    std::wstring folder;
    bool userOpened = !skipUser && ReadIdentCacheFolder(HKEY_CURRENT_USER, code, folder);
    if (!userOpened || !IsExistingFolder(folder)) {
        std::wstring machine;
        if (ReadIdentCacheFolder(HKEY_LOCAL_MACHINE, code, machine)) folder = machine;
    }
    return folder;
}

std::wstring RegisteredRoot(bool allUsers) {
    const auto& script = Engine().Script;
    std::wstring folder = RegisteredFolder(script.ProductCode, allUsers);
    if (folder.empty() || !IsCacheFolderName(LastFolderName(folder), script.RevisionCode)) return {};
    return ParentFolder(folder);
}

std::wstring DefaultRoot(bool allUsers) {
    std::wstring root = GetShellFolder(allUsers ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA);
    if (root.empty() && !allUsers) root = GetShellFolder(CSIDL_APPDATA);
    if (!root.empty()) return IncludeTrailingBackslash(root);
    return ParentFolder(GetShellFolder(CSIDL_DESKTOP)) + L"Application Data\\";
}

// The all-users folder: administrators and the system may change it, users
// may only read it; its high label keeps it trusted where the system makes
// the elevated user, not the administrators, owner of what it creates. The
// per-user one is private to the setup's user.
bool MakeCacheFolder(const std::wstring& path, bool allUsers) {
    if (!allUsers) return CreatePrivateFolder(path);
    TSecurityDescriptor security(
        L"D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)S:(ML;OICI;NW;;;HI)");
    return CreateDirectoryW(path.c_str(), security.Attributes()) != 0;
}

TCacheFolderCreation cacheFolderCreation = MakeCacheFolder;

// The failures of the check that a folder made anew mends.
bool IsReplaceable(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_REPARSE_ATTRIBUTE_CONFLICT || error == ERROR_DIRECTORY;
}

// Only a folder of its own name (the revision code) is ever set aside: with
// no revision code the "folder" is the cache root itself.
bool IsNamedFolder(const std::wstring& folder) { return !ExtractFileName(folder).empty(); }

// A folder (or file, or link) that others could change is renamed aside as
// the entry itself, never entered, deleted or moved through: nothing of it
// is installed, loaded or run.
bool SetAside(const std::wstring& folder) {
    const std::wstring aside = folder + L".refused" + NewGuidText();
    if (!RenameEntryItself(folder, aside)) return false;
    AppendLogLine({L"      Product cache folder set aside, others could change it: ", folder, L" -> ", aside});
    return true;
}

// Upper-cased folder paths (no trailing backslash) and what this run knows
// of them: the fresh folder it uses in place of one it could neither use
// nor set aside, and the folders it refused to read or use. Workers (the
// block extraction's, the native engine's) consult and add to it while the
// main thread may do the same: every access holds the lock.
std::mutex memoryLock;
std::vector<std::pair<std::wstring, std::wstring>> freshFolders;
std::vector<std::wstring> refusedFolders;
// The cache folders this run made (as given, with a trailing backslash).
std::vector<std::wstring> madeFolders;

void MarkMade(const std::wstring& folder) {
    const std::wstring made = IncludeTrailingBackslash(folder);
    const std::lock_guard<std::mutex> hold(memoryLock);
    for (const std::wstring& known : madeFolders)
        if (SameText(known, made)) return;
    madeFolders.push_back(made);
}

std::wstring FolderKey(const std::wstring& folder) { return UpperCase(ExcludeTrailingBackslash(folder)); }

std::wstring FreshFolderFor(const std::wstring& folder) {
    const std::wstring key = FolderKey(folder);
    const std::lock_guard<std::mutex> hold(memoryLock);
    for (const auto& [replaced, fresh] : freshFolders)
        if (replaced == key) return fresh;
    return {};
}

void MarkFresh(const std::wstring& folder, const std::wstring& fresh) {
    const std::lock_guard<std::mutex> hold(memoryLock);
    freshFolders.emplace_back(FolderKey(folder), fresh);
}

bool IsRefused(const std::wstring& folder) {
    const std::wstring key = FolderKey(folder);
    const std::lock_guard<std::mutex> hold(memoryLock);
    return std::find(refusedFolders.begin(), refusedFolders.end(), key) != refusedFolders.end();
}

void MarkRefused(const std::wstring& folder, bool refused) {
    const std::wstring key = FolderKey(folder);
    const std::lock_guard<std::mutex> hold(memoryLock);
    auto found = std::find(refusedFolders.begin(), refusedFolders.end(), key);
    if (refused && found == refusedFolders.end()) refusedFolders.push_back(key);
    if (!refused && found != refusedFolders.end()) refusedFolders.erase(found);
}

// The folder itself, where the way to it passed: a link in its place, or a
// folder that others may change, fails here.
DWORD CheckFolderItself(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ERROR_REPARSE_ATTRIBUTE_CONFLICT;
    // Checked where it is reached: a link or a drive's alias on the way,
    // which the way's check allowed, leads to no other folder.
    const std::wstring reached = ReachedFolderPath(folder);
    if (reached.empty()) return ERROR_PATH_NOT_FOUND;
    return CheckPrivateFolder(reached);
}

// The way to an existing folder, then the folder itself.
DWORD CheckFolderAndWay(const std::wstring& folder) {
    const DWORD error = CheckFolderWay(folder);
    return error ? error : CheckFolderItself(folder);
}

// Makes the missing folders above Folder once the deepest one that exists
// passed the way's check (nothing is made in a folder of others); then
// checks the whole way, unless nothing was missing: the way just checked is
// then the folder's.
DWORD MakeWayTo(const std::wstring& folder) {
    const std::wstring above = ParentFolder(folder);
    std::wstring existing = above;
    while (!IsExistingFolder(existing)) {
        const std::wstring parent = ParentFolder(existing);
        if (parent.empty() || parent.size() >= existing.size()) break;
        existing = parent;
    }
    if (const DWORD error = CheckFolderWay(IncludeTrailingBackslash(existing) + L"x")) return error;
    if (existing == above) return ERROR_SUCCESS;
    ForceDirectoriesLongPath(above);
    return CheckFolderWay(folder);
}

// A new folder beside Folder, named by the revision code and a new GUID, as
// a cache folder: one that nobody else made or holds.
std::wstring MakeFreshFolder(const std::wstring& folder, bool allUsers) {
    const std::wstring fresh = RevisionCacheFolder(folder) + L"-" + NewGuidText();
    if (!cacheFolderCreation(fresh, allUsers)) return {};
    MarkMade(fresh);
    if (const DWORD error = CheckFolderItself(fresh)) {
        SetLastError(error);
        return {};
    }
    return fresh;
}

// The folder made when missing, checked when found (and after making it: a
// link on its way is found only then), and made anew in place of one that
// fails. One that cannot be set aside (held open by another user, a link
// the system cannot rename) is left where it is, and a fresh folder beside
// it takes its place, with AllowFresh. A way to it that others could change
// is mended by neither: the folder is refused. The folder used, or empty
// (the last error says why).
std::wstring UseCheckedCacheFolder(const std::wstring& folder, bool allUsers, bool allowFresh) {
    if (const std::wstring fresh = FreshFolderFor(folder); !fresh.empty() && CheckFolderAndWay(fresh) == ERROR_SUCCESS)
        return fresh;
    if (const DWORD error = MakeWayTo(folder)) {
        AppendLogLine({L"      Product cache folder refused, a folder on its way cannot be trusted (",
                       SystemErrorText(error), L"): ", folder});
        SetLastError(error);
        return {};
    }
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (cacheFolderCreation(folder, allUsers)) MarkMade(folder);
        else if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
        error = CheckFolderItself(folder);
        if (error == ERROR_SUCCESS) return folder;
        if (!IsReplaceable(error) || !IsNamedFolder(folder) || !SetAside(folder)) break;
    }
    if (!allowFresh || !IsNamedFolder(folder)) {
        SetLastError(error);
        return {};
    }
    const std::wstring fresh = MakeFreshFolder(folder, allUsers);
    if (fresh.empty()) return {};
    AppendLogLine({L"      Product cache folder left where it is, others could change it and it cannot be set aside: ",
                   folder, L"; this run uses ", fresh});
    MarkFresh(folder, fresh);
    if (const std::wstring base = RevisionCacheFolder(folder); base != folder) MarkFresh(base, fresh);
    return fresh;
}

// The registered folder when it is a fresh one of Revision under Root.
std::wstring RegisteredFreshFolder(const std::wstring& root, const std::wstring& revision, bool allUsers) {
    const std::wstring registered = ExcludeTrailingBackslash(RegisteredFolder(Engine().Script.ProductCode, allUsers));
    if (registered.empty() || !SameText(ParentFolder(registered), IncludeTrailingBackslash(root)) ||
        LastFolderName(registered) == revision || !IsCacheFolderName(LastFolderName(registered), revision))
        return {};
    return registered;
}

// A folder that holds another product's setup (two products built with one
// revision code) is that product's: this run neither writes into it nor
// takes it over.
std::wstring UnlessAnotherProducts(const std::wstring& folder) {
    const std::wstring other = OtherProductIn(folder);
    if (other.empty()) return folder;
    AppendLogLine(
        {L"      Product cache folder not used, it holds the setup of another product, ", other, L": ", folder});
    SetLastError(ERROR_ALREADY_EXISTS);
    return {};
}

}  // namespace

// Also the name a fresh folder is made after when the folder it replaces is
// itself a fresh one, so that later runs still know the new one by its name.
std::wstring RevisionCacheFolder(const std::wstring& folder) {
    const std::wstring& revision = Engine().Script.RevisionCode;
    const std::wstring name = LastFolderName(folder);
    if (name != revision && IsCacheFolderName(name, revision)) return ParentFolder(folder) + revision;
    return folder;
}

bool IsCacheFolderName(std::wstring_view name, std::wstring_view revision) {
    if (name == revision) return true;
    // "{revision}-{GUID}": a fresh folder that took the place of one in the way.
    constexpr size_t kGuidLength = 38;
    if (revision.empty() || name.size() != revision.size() + 1 + kGuidLength || name.substr(0, revision.size()) != revision ||
        name[revision.size()] != L'-')
        return false;
    const std::wstring_view guid = name.substr(revision.size() + 1);
    if (guid.front() != L'{' || guid.back() != L'}') return false;
    for (size_t i = 1; i + 1 < guid.size(); ++i) {
        const wchar_t c = guid[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? c != L'-' : !iswxdigit(c)) return false;
    }
    return true;
}

std::wstring CreateCacheFolder(const std::wstring& path, bool allUsers, bool allowFresh) {
    const std::wstring folder = ExcludeTrailingBackslash(path);
    // A run that is not elevated neither makes the all-users folder (an
    // elevated run would later trust what its user could change) nor
    // replaces one.
    if (allUsers && !IsNtAdministrator()) {
        if (IsExistingFolder(folder)) return UnlessAnotherProducts(IncludeTrailingBackslash(folder));
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    const std::wstring used = UseCheckedCacheFolder(folder, allUsers, allowFresh);
    if (used.empty()) {
        const DWORD error = GetLastError();
        MarkRefused(folder, true);
        SetLastError(error);
        return {};
    }
    MarkRefused(folder, false);
    return UnlessAnotherProducts(IncludeTrailingBackslash(used));
}

DWORD CheckCacheFolder(const std::wstring& path) { return CheckFolderAndWay(ExcludeTrailingBackslash(path)); }

bool MayReadCacheFolder(const std::wstring& path) {
    const std::wstring folder = ExcludeTrailingBackslash(path);
    if (IsRefused(folder)) return false;
    if (!IsExistingFolder(folder)) return false;
    const DWORD error = CheckCacheFolder(folder);
    if (error == ERROR_SUCCESS) return true;
    AppendLogLine(
        {L"      Product cache folder not read, others could change it (", SystemErrorText(error), L"): ", folder});
    MarkRefused(folder, true);
    return false;
}

std::vector<std::wstring> CacheFoldersMadeByRun() {
    const std::lock_guard<std::mutex> hold(memoryLock);
    return madeFolders;
}

TCacheFolderCreation SetCacheFolderCreation(TCacheFolderCreation create) {
    return std::exchange(cacheFolderCreation, create ? create : MakeCacheFolder);
}

bool ReadIdentCacheFolder(HKEY root, std::wstring_view code, std::wstring& folder) {
    std::wstring path = std::wstring(kIdentCacheKey) + std::wstring(code);
    if (!OpenKeyForRead(root, path)) return false;
    folder = ReadRegistryText(root, path, L"").value_or(L"");
    return true;
}

std::wstring GetCacheRoot(bool allUsers) {
    std::wstring root = GetScriptVariable(L"OVERRIDECACHE");
    if (root.empty()) root = RegisteredRoot(allUsers);
    if (root.empty()) root = DefaultRoot(allUsers);
    return root;
}

std::wstring UnregisteredCacheRoot(bool allUsers) {
    const std::wstring root = GetScriptVariable(L"OVERRIDECACHE");
    return root.empty() ? DefaultRoot(allUsers) : root;
}

const std::wstring& CacheRevisionCode() {
    const CompiledScriptValues& script = Engine().Script;
    return script.BuildMode == kPatchBuild ? Engine().PatchedRevisionCode : script.RevisionCode;
}

bool UseCommonCacheRoot(std::wstring_view packagePath) {
    std::wstring userState =
        GetCacheRoot(false) + CacheRevisionCode() + L"\\" + ExtractFileBaseName(packagePath) + L".dat";
    if (IsExistingFile(userState) && FindCachedSetupDat(ExtractFilePath(packagePath)).empty()) return false;
    // A run that is not elevated does not make the all-users folder: until
    // an elevated run made it, such a run keeps its state in its user's own.
    return IsNtAdministrator() || IsExistingFolder(GetCacheRoot(true) + CacheRevisionCode());
}

std::wstring FindCachedSetupDat(std::wstring_view folderPath) {
    std::wstring folder = IncludeTrailingBackslash(folderPath);
    if (!IsExistingFolder(folder) || !IsExistingFile(folder + L"zov.lib")) return {};
    for (const auto& found : FindFilesByMaskW(folder + L"*.dat", false)) {
        std::wstring base = folder + ExtractFileBaseName(found);
        if (IsExistingFile(base + L".exe") && IsExistingFile(base + L".res") && IsExistingFile(base + L".par"))
            return folder + ExtractFileName(found);
    }
    return {};
}

std::wstring GetIdentCacheEntry(std::wstring_view code) {
    std::wstring folder = RegisteredFolder(code, false);
    return folder.empty() ? folder : folder + std::wstring(code);
}

std::wstring CacheFolderOf(bool allUsers, const std::wstring& revision) {
    const std::wstring root = GetCacheRoot(allUsers);
    const std::wstring folder = root + revision;
    if (const std::wstring fresh = FreshFolderFor(folder); !fresh.empty()) return IncludeTrailingBackslash(fresh);
    if (const std::wstring registered = RegisteredFreshFolder(root, revision, allUsers); !registered.empty())
        return IncludeTrailingBackslash(registered);
    return folder + L"\\";
}

std::wstring ProductCacheFolderIn(bool allUsers) { return CacheFolderOf(allUsers, Engine().Script.RevisionCode); }

bool IsAllUsersProduct() { return IsTrueText(GetScriptVariable(L"ALLUSERS")); }

HKEY ProductRegistrationRoot() { return IsAllUsersProduct() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

std::wstring GetProductCacheFolder() {
    bool allUsers = IsAllUsersProduct();
    const std::wstring folder = ProductCacheFolderIn(allUsers);
    const std::wstring used = CreateCacheFolder(folder, allUsers, true);
    if (!used.empty()) return used;
    const DWORD error = GetLastError();
    if (const std::wstring other = OtherProductIn(folder); !other.empty())
        throw EEngineError(L"The product cache folder " + folder + L" holds the setup of another product, " + other +
                           L", built with this one's revision code: each product needs a revision code of its own");
    throw EEngineError(L"The product cache folder " + folder + L" cannot be used: " + SystemErrorText(error));
}

std::wstring GetDefaultInstallRoot() {
    if (IsAdministrator()) return IncludeTrailingBackslash(GetShellFolder(CSIDL_PROGRAM_FILES));
    return IncludeTrailingBackslash(ParentFolder(GetShellFolder(CSIDL_PERSONAL)));
}

bool IsNtAdministrator() { return IsAdministrator(); }

bool RemovesDownloadedMedia() {
    const std::wstring keep = ExpandBuildConstants(L"#CACHESOURCES#");
    return !keep.empty() && UpperCase(keep) == L"FALSE" && Engine().Script.BuildMode == kWebBuild;
}

}  // namespace kf
