#pragma once
// What a setup run as a child process (PackageRun.h) left of an all-users
// product, read as its tests read it: the text files its script wrote, its
// registry values, the cache folder its uninstall entry runs, the folders
// its removal moved aside in the common application data.
#include "engine/core/PathText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/ShellFolders.h"
#include "tests/engine/TestFiles.h"

#include <shlobj.h>

#include <filesystem>
#include <set>
#include <string>

namespace kf::test {

inline std::wstring CommonRoot() { return IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA)); }

// A text file the script wrote (UTF-8 with its mark, one line), without the
// mark and the line break; "<none>" when it is missing.
inline std::string Line(const std::wstring& path) {
    if (!FileExists(path)) return "<none>";
    std::string text = ReadBytes(path);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

inline std::wstring Registered(const std::wstring& key, const wchar_t* value) {
    return ReadRegistryText(HKEY_LOCAL_MACHINE, key, value).value_or(L"<none>");
}

// The cached setup's folder that the uninstall entry Key runs, with its
// trailing backslash; empty without an entry.
inline std::wstring UninstallFolder(const std::wstring& key) {
    const std::wstring command = Registered(key, L"UninstallString");
    if (command.size() < 2 || command.front() != L'"') return {};
    return ExtractFilePath(command.substr(1, command.find(L'"', 1) - 1));
}

// The folders a removal moved aside ("~" and a number) in the common
// application data.
inline std::set<std::wstring> AsideFolders() {
    std::set<std::wstring> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CommonRoot(), error))
        if (entry.path().filename().wstring().starts_with(L"~")) names.insert(entry.path().wstring());
    return names;
}

}  // namespace kf::test
