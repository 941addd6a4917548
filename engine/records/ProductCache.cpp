#include "engine/records/ProductCache.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/ShellFolders.h"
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

// Administrators and the system may change it; users may only read it.
bool CreateAdminOnlyFolder(const std::wstring& path) {
    TSecurityDescriptor security(L"D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)");
    return CreateDirectoryW(path.c_str(), security.Attributes()) != 0;
}

}  // namespace

void CreateCacheFolder(const std::wstring& path, bool adminOnly) {
    std::wstring folder = ExcludeTrailingBackslash(path);
    if (IsExistingFolder(folder)) return;
    ForceDirectoriesLongPath(ParentFolder(folder));
    if (!adminOnly || !CreateAdminOnlyFolder(folder)) CreateDirectoryLongPath(folder);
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
    return !IsExistingFile(userState) || !FindCachedSetupDat(ExtractFilePath(packagePath)).empty();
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
    CreateCacheFolder(folder, allUsers);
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
