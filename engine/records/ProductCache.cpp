#include "engine/records/ProductCache.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/ShellFolders.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/UserToken.h"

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
    if (folder.empty() || LastFolderName(folder) != script.RevisionCode) return {};
    return ParentFolder(folder);
}

std::wstring DefaultRoot(bool allUsers) {
    std::wstring root = GetShellFolder(allUsers ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA);
    if (root.empty() && !allUsers) root = GetShellFolder(CSIDL_APPDATA);
    if (!root.empty()) return IncludeTrailingBackslash(root);
    return ParentFolder(GetShellFolder(CSIDL_DESKTOP)) + L"Application Data\\";
}

// The all-users folder: administrators and the system may change it, users
// may only read it. The per-user one is private to the setup's user.
bool MakeCacheFolder(const std::wstring& path, bool allUsers) {
    if (!allUsers) return CreatePrivateFolder(path);
    TSecurityDescriptor security(L"D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)");
    return CreateDirectoryW(path.c_str(), security.Attributes()) != 0;
}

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
    AppendLogLine(L"      Product cache folder set aside, others could change it: " + folder + L" -> " + aside);
    return true;
}

// The folder made when missing, checked when found (and after making it: a
// link on its way is found only then), and made anew in place of one that
// fails. False (the last error says why) when it cannot be used.
bool UseCheckedCacheFolder(const std::wstring& folder, bool allUsers) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!MakeCacheFolder(folder, allUsers) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        const DWORD error = CheckPrivateFolder(folder);
        if (error == ERROR_SUCCESS) return true;
        if (!IsReplaceable(error) || !IsNamedFolder(folder) || !SetAside(folder)) {
            SetLastError(error);
            return false;
        }
    }
    return false;
}

}  // namespace

bool CreateCacheFolder(const std::wstring& path, bool allUsers) {
    const std::wstring folder = ExcludeTrailingBackslash(path);
    // A run that is not elevated neither makes the all-users folder (an
    // elevated run would later trust what its user could change) nor
    // replaces one.
    if (allUsers && !IsNtAdministrator()) return IsExistingFolder(folder);
    ForceDirectoriesLongPath(ParentFolder(folder));
    return UseCheckedCacheFolder(folder, allUsers);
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

std::wstring ProductCacheFolderIn(bool allUsers) {
    return GetCacheRoot(allUsers) + Engine().Script.RevisionCode + L"\\";
}

bool IsAllUsersProduct() { return IsTrueText(GetScriptVariable(L"ALLUSERS")); }

HKEY ProductRegistrationRoot() { return IsAllUsersProduct() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

std::wstring GetProductCacheFolder() {
    bool allUsers = IsAllUsersProduct();
    std::wstring folder = ProductCacheFolderIn(allUsers);
    if (!CreateCacheFolder(folder, allUsers))
        throw EEngineError(L"The product cache folder " + folder + L" cannot be used: " +
                           SystemErrorText(GetLastError()));
    return folder;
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
