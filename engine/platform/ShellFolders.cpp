#include "engine/platform/ShellFolders.h"

#include "engine/core/PathText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/SystemLibrary.h"
#include "engine/platform/Wow64.h"

#include <map>

namespace kf {

namespace {

constexpr size_t kShellPathBuffer = 2088;

struct TShellValue {
    int csidl;
    const wchar_t* valueName;
};
constexpr TShellValue kUserShellFolders[] = {
    {CSIDL_DESKTOP, L"Desktop"}, {CSIDL_PROGRAMS, L"Programs"},  {CSIDL_PERSONAL, L"Personal"},
    {CSIDL_FAVORITES, L"Favorites"},          {CSIDL_STARTUP, L"Startup"},    {CSIDL_RECENT, L"Recent"},
    {CSIDL_SENDTO, L"SendTo"},                {CSIDL_STARTMENU, L"Start Menu"}, {CSIDL_MYMUSIC, L"My Music"},
    {CSIDL_MYVIDEO, L"My Video"},             {CSIDL_NETHOOD, L"NetHood"},    {CSIDL_TEMPLATES, L"Templates"},
    {CSIDL_APPDATA, L"AppData"},              {CSIDL_PRINTHOOD, L"PrintHood"}, {CSIDL_LOCAL_APPDATA, L"Local AppData"},
    {CSIDL_INTERNET_CACHE, L"Cache"},         {CSIDL_COOKIES, L"Cookies"},    {CSIDL_MYPICTURES, L"My Pictures"},
};

const wchar_t* UserShellValueName(int csidl) {
    for (const TShellValue& row : kUserShellFolders)
        if (row.csidl == csidl) return row.valueName;
    return nullptr;
}

std::wstring FromUserProfile(int csidl) {
    const wchar_t* name = UserShellValueName(csidl);
    if (!name) return {};
    REGSAM view = Is64BitWindows(false) ? KEY_WOW64_64KEY : 0;
    std::wstring value = ReadRegistryText(HKEY_CURRENT_USER,
                                          L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                                          name, view)
                             .value_or(L"");
    if (value.find(L'%') != std::wstring::npos) value = ExpandEnvironmentText(value);
    return AddTrailingBackslash(value);
}

std::wstring FromShell(int csidl) {
    if (csidl == CSIDL_PROGRAM_FILES || csidl == CSIDL_PROGRAM_FILES_COMMON) {
        const wchar_t* name = csidl == CSIDL_PROGRAM_FILES ? L"ProgramFilesDir" : L"CommonFilesDir";
        return AddTrailingBackslash(ReadRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                                     name, RegistryViewFlag())
                                        .value_or(L""));
    }
    PIDLIST_ABSOLUTE list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(GetDesktopWindow(), csidl, &list))) return {};
    std::optional<std::wstring> path = GetPathFromIdList(list);
    CoTaskMemFree(list);
    return AddTrailingBackslash(path.value_or(L""));
}

std::optional<std::wstring> ShortForm(const std::wstring& path) {
    std::wstring buffer(kShellPathBuffer, L'\0');
    size_t n = ShortPathNameWithFallback(path, buffer.data(), buffer.size());
    if (n == 0 || n >= buffer.size()) return std::nullopt;
    buffer.resize(n);
    return buffer;
}

// The living memo's answers. A plain pointer: this toolchain frees a
// thread's own objects before it runs their destructors.
thread_local std::map<int, std::wstring>* shellFolderMemo = nullptr;

std::wstring LookUpShellFolder(int csidl) {
    std::wstring folder = FromUserProfile(csidl);
    if (folder.empty()) folder = FromShell(csidl);
    if (folder.empty()) folder = GetFolderPathFromShfolder(csidl).value_or(L"");
    return folder;
}

}  // namespace

TShellFolderMemo::TShellFolderMemo() : owner_(!shellFolderMemo) {
    if (owner_) shellFolderMemo = &answers_;
}

TShellFolderMemo::~TShellFolderMemo() {
    if (owner_) shellFolderMemo = nullptr;
}

std::wstring GetShellFolder(int csidl) {
    if (!shellFolderMemo) return LookUpShellFolder(csidl);
    auto found = shellFolderMemo->find(csidl);
    if (found == shellFolderMemo->end()) found = shellFolderMemo->emplace(csidl, LookUpShellFolder(csidl)).first;
    return found->second;
}

std::optional<std::wstring> GetPathFromIdList(PCIDLIST_ABSOLUTE list) {
    wchar_t path[MAX_PATH] = L"";
    // A virtual folder has no path: it counts as not found.
    if (!SHGetPathFromIDListW(list, path) || path[0] == L'\0') return std::nullopt;
    std::wstring text = path;
    if (text.find(L'?') == std::wstring::npos && IsExistingFolder(text)) return text;
    return ShortForm(text);
}

std::optional<std::wstring> GetFolderPathFromShfolder(int csidl) {
    using TGetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    auto getFolderPath = SystemFunction<TGetFolderPath>(L"shfolder.dll", "SHGetFolderPathW");
    wchar_t path[MAX_PATH] = L"";
    if (!getFolderPath) return std::nullopt;
    HRESULT result = getFolderPath(GetDesktopWindow(), csidl, nullptr, 0, path);
    if (result == E_FAIL || result == E_INVALIDARG) return std::nullopt;
    return ShortForm(path);
}

}  // namespace kf
