#include "engine/ProductCache.h"

#include "engine/EngineValues.h"
#include "engine/ScriptVariables.h"
#include "engine/Text.h"

#include <sddl.h>
#include <shlobj.h>

namespace kf {

namespace {

std::wstring WithBackslash(std::wstring text) {
    if (!text.empty() && text.back() != L'\\') text += L'\\';
    return text;
}

std::wstring WithoutBackslash(std::wstring text) {
    if (!text.empty() && text.back() == L'\\') text.pop_back();
    return text;
}

bool FolderExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    return SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : L"";
}

std::wstring ParentFolder(const std::wstring& path) {
    std::wstring trimmed = WithoutBackslash(path);
    size_t slash = trimmed.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : trimmed.substr(0, slash + 1);
}

std::wstring LastFolderName(const std::wstring& path) {
    std::wstring trimmed = WithoutBackslash(path);
    return trimmed.substr(trimmed.find_last_of(L'\\') + 1);
}

// The per-user record, or the machine record when the per-user one is
// missing or names a folder that is gone (the per-user one is skipped
// entirely for an all-users product).
std::wstring RegisteredFolder(std::wstring_view code, bool skipUser) {
    std::wstring folder;
    bool userOpened = !skipUser && ReadIdentCacheFolder(HKEY_CURRENT_USER, code, folder);
    if (!userOpened || !FolderExists(folder)) {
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
    std::wstring root = ShellFolder(allUsers ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA);
    if (root.empty() && !allUsers) root = ShellFolder(CSIDL_APPDATA);
    if (!root.empty()) return WithBackslash(root);
    return ParentFolder(ShellFolder(CSIDL_DESKTOP)) + L"Application Data\\";
}

// Administrators and the system may change it; users may only read it.
bool CreateAdminOnlyFolder(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    bool created = CreateDirectoryW(path.c_str(), &attributes) != 0;
    LocalFree(descriptor);
    return created;
}

void CreateFolderTree(const std::wstring& path, bool adminOnlyLeaf) {
    std::wstring folder = WithoutBackslash(path);
    if (folder.empty() || FolderExists(folder)) return;
    std::wstring parent = WithoutBackslash(ParentFolder(folder));
    if (!parent.empty() && parent != folder && parent.back() != L':') CreateFolderTree(parent, false);
    if (!adminOnlyLeaf || !CreateAdminOnlyFolder(folder)) CreateDirectoryW(folder.c_str(), nullptr);
}

}  // namespace

bool ReadIdentCacheFolder(HKEY root, std::wstring_view code, std::wstring& folder) {
    HKEY key = nullptr;
    std::wstring path = std::wstring(kIdentCacheKey) + std::wstring(code);
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    LONG status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    folder = status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? buffer : L"";
    return true;
}

std::wstring GetCacheRoot(bool allUsers) {
    std::wstring root = GetScriptVariable(L"OVERRIDECACHE");
    if (root.empty()) root = RegisteredRoot(allUsers);
    if (root.empty()) root = DefaultRoot(allUsers);
    return root;
}

bool UseCommonCacheRoot(std::wstring_view packagePath) {
    std::wstring package(packagePath);
    size_t slash = package.find_last_of(L'\\');
    std::wstring folder = package.substr(0, slash == std::wstring::npos ? 0 : slash + 1);
    std::wstring name = package.substr(folder.size());
    std::wstring base = name.substr(0, name.find_last_of(L'.'));
    std::wstring userState = GetCacheRoot(false) + Engine().Script.RevisionCode + L"\\" + base + L".dat";
    return !FileExists(userState) || !FindCachedSetupDat(folder).empty();
}

std::wstring FindCachedSetupDat(std::wstring_view folderPath) {
    std::wstring folder = WithBackslash(std::wstring(folderPath));
    if (!FolderExists(folder) || !FileExists(folder + L"zov.lib")) return {};
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"*.dat").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    std::wstring result;
    do {
        std::wstring name = found.cFileName;
        std::wstring base = folder + name.substr(0, name.find_last_of(L'.'));
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && FileExists(base + L".exe") &&
            FileExists(base + L".res") && FileExists(base + L".par"))
            result = folder + name;
    } while (result.empty() && FindNextFileW(search, &found));
    FindClose(search);
    return result;
}

std::wstring GetIdentCacheEntry(std::wstring_view code) {
    std::wstring folder = RegisteredFolder(code, false);
    return folder.empty() ? folder : folder + std::wstring(code);
}

std::wstring GetProductCacheFolder() {
    bool allUsers = IsTrueText(GetScriptVariable(L"ALLUSERS"));
    std::wstring folder = GetCacheRoot(allUsers) + Engine().Script.RevisionCode + L"\\";
    CreateFolderTree(folder, allUsers);
    return folder;
}

}  // namespace kf
