#include "interpreter/FolderLocation.h"

#include "engine/core/PathText.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/ShellFolders.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/Wow64.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <windows.h>

#include <iterator>

namespace kf {

namespace {

std::wstring SystemFolder() {
    if (IsSetup32Bit()) {
        std::wstring wow64 = GetSystemWow64Folder();
        if (!wow64.empty()) return wow64;
    }
    wchar_t folder[MAX_PATH + 1];
    UINT n = GetSystemDirectoryW(folder, MAX_PATH + 1);
    return n >= 1 && n <= MAX_PATH ? std::wstring(folder, n) : std::wstring();
}

std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH + 1];
    UINT n = GetWindowsDirectoryW(folder, MAX_PATH + 1);
    return n >= 1 && n <= MAX_PATH ? std::wstring(folder, n) : std::wstring();
}

std::wstring QuickLaunchFolder() {
    std::wstring appData = ReadRegistryText(HKEY_CURRENT_USER,
                                            L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\",
                                            L"AppData", RegistryViewFlag())
                               .value_or(L"");
    if (appData.empty()) return {};
    return IncludeTrailingBackslash(appData) + L"Microsoft\\Internet Explorer\\Quick Launch\\";
}

std::wstring VirtualRoot(std::wstring_view value) {
    std::wstring root = ReadRegistryText(HKEY_LOCAL_MACHINE,
                                         L"SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots\\",
                                         value, RegistryViewFlag())
                            .value_or(L"");
    return root.substr(0, root.find(L','));
}

std::wstring WebRoot() {
    std::wstring root = ExpandEnvironmentText(
        ReadRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\InetStp", L"PathWWWRoot", RegistryViewFlag())
            .value_or(L""));
    if (root.empty()) root = VirtualRoot(L"/");
    if (root.empty()) root = VirtualRoot(L"/,");
    return root;
}

std::wstring DownloadsFolder(bool allUsers) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(allUsers ? FOLDERID_PublicDownloads : FOLDERID_Downloads, 0, nullptr, &path)))
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

// The profiles folder, missing from the headers at hand.
constexpr int kCsidlProfiles = 0x003e;

// The shell folder numbers, all users and per user; -1 where the folder is
// not a shell folder.
struct TFolderPair {
    int AllUsers, PerUser;
};

constexpr TFolderPair kShellFolders[] = {
    {CSIDL_INTERNET_CACHE, CSIDL_INTERNET_CACHE},
    {CSIDL_COOKIES, CSIDL_COOKIES},
    {CSIDL_COMMON_DOCUMENTS, CSIDL_PERSONAL},
    {CSIDL_COMMON_FAVORITES, CSIDL_FAVORITES},
    {CSIDL_COMMON_MUSIC, CSIDL_MYMUSIC},
    {CSIDL_COMMON_PICTURES, CSIDL_MYPICTURES},
    {CSIDL_COMMON_VIDEO, CSIDL_MYVIDEO},
    {CSIDL_NETHOOD, CSIDL_NETHOOD},
    {CSIDL_PRINTHOOD, CSIDL_PRINTHOOD},
    {-1, -1},  // 9 boot folder
    {-1, -1},  // 10 first CD-ROM drive
    {CSIDL_COMMON_ADMINTOOLS, CSIDL_ADMINTOOLS},
    {CSIDL_COMMON_STARTMENU, CSIDL_STARTMENU},
    {CSIDL_COMMON_STARTUP, CSIDL_STARTUP},
    {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS},
    {CSIDL_COMMON_APPDATA, CSIDL_APPDATA},
    {CSIDL_CDBURN_AREA, CSIDL_CDBURN_AREA},
    {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOP},
    {CSIDL_FONTS, CSIDL_FONTS},
    {kCsidlProfiles, CSIDL_PROFILE},
    {CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES},
    {CSIDL_RECENT, CSIDL_RECENT},
    {CSIDL_SENDTO, CSIDL_SENDTO},
    {-1, -1},  // 23 system folder
    {CSIDL_TEMPLATES, CSIDL_TEMPLATES},
    {-1, -1},  // 25 Windows folder
    {-1, -1},  // 26 Quick Launch
    {-1, -1},  // 27 IIS web root
    {CSIDL_LOCAL_APPDATA, CSIDL_LOCAL_APPDATA},
};

std::wstring OtherFolder(long long number, bool allUsers) {
    switch (number) {
    case 9: return GetBootDirectory();
    case 10: return FindFirstCdRomDrive();
    case 23: return SystemFolder();
    case 25: return WindowsFolder();
    case 26: return QuickLaunchFolder();
    case 27: return WebRoot();
    case 29: return DownloadsFolder(allUsers);
    default: return {};
    }
}

}  // namespace

std::wstring FolderLocation(long long number, bool allUsers) {
    if (number >= 0 && number < static_cast<long long>(std::size(kShellFolders))) {
        const TFolderPair& pair = kShellFolders[number];
        int csidl = allUsers ? pair.AllUsers : pair.PerUser;
        if (csidl >= 0) return GetShellFolder(csidl);
    }
    return OtherFolder(number, allUsers);
}

}  // namespace kf
