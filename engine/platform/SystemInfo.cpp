#include "engine/platform/SystemInfo.h"

#include "engine/core/PathText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/Wow64.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace kf {

namespace {

constexpr double kMebibyte = 1048576.0;

std::wstring ReadMachineText(std::wstring_view key, std::wstring_view name, REGSAM view) {
    return ReadRegistryText(HKEY_LOCAL_MACHINE, key, name, view).value_or(L"");
}

// The user's temporary folder exists from process start on.
const bool temporaryFolderReady = [] {
    std::wstring temp = GetTempDirectory();
    return !temp.empty() && ForceDirectoriesLongPath(temp);
}();

}  // namespace

TRegisteredOwner GetRegisteredOwner() {
    constexpr std::wstring_view key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";
    return {ReadMachineText(key, L"RegisteredOwner", RegistryViewFlag()),
            ReadMachineText(key, L"RegisteredOrganization", RegistryViewFlag())};
}

std::wstring GetLocalComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? std::wstring(name, size) : std::wstring();
}

std::wstring GetTempDirectory() {
    wchar_t temp[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return {};
    // The long form is looked up once for each folder the system names:
    // Wine reads every folder of the path for it, about a ms, and the
    // process's start and the main block ask for the same folder.
    static std::mutex lock;
    static std::wstring lastNamed, lastLong;
    const std::wstring named(temp, n);
    {
        std::lock_guard guard(lock);
        if (named == lastNamed) return lastLong;
    }
    std::wstring longForm(32768, L'\0');
    DWORD m = GetLongPathNameW(temp, longForm.data(), static_cast<DWORD>(longForm.size()));
    if (m == 0 || m >= longForm.size()) return IncludeTrailingBackslash(named);
    longForm.resize(m);
    std::lock_guard guard(lock);
    lastNamed = named;
    lastLong = IncludeTrailingBackslash(longForm);
    return lastLong;
}

std::wstring ExpandEnvironmentText(std::wstring_view text) {
    std::wstring source(text);
    DWORD needed = ExpandEnvironmentStringsW(source.c_str(), nullptr, 0);
    if (needed == 0) return source;
    std::wstring expanded(needed, L'\0');
    DWORD n = ExpandEnvironmentStringsW(source.c_str(), expanded.data(), needed);
    if (n == 0 || n > needed) return source;
    expanded.resize(n - 1);
    return expanded;
}

std::wstring GetEnvironmentValue(std::wstring_view name) {
    std::wstring key(name), value;
    for (DWORD size = 256;;) {
        value.resize(size);
        DWORD n = GetEnvironmentVariableW(key.c_str(), value.data(), size);
        if (n < size) {
            value.resize(n);
            return value;
        }
        size = n;  // the size needed, terminator included
    }
}

int GetScreenDpi() {
    HDC screen = GetDC(nullptr);
    if (!screen) return -1;
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

SIZE GetScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

int GetDisplayBitsPerPixel() {
    HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!display) return 0;
    int bits = GetDeviceCaps(display, BITSPIXEL);
    DeleteDC(display);
    return bits;
}

TSystemLanguage GetSystemLanguage() {
    wchar_t system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::wstring file = IncludeTrailingBackslash(std::wstring(system, n)) + L"winver.exe";
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    std::vector<BYTE> data(size);
    DWORD* translation = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(DWORD))
        return {};
    TSystemLanguage language;
    language.langId = LOWORD(*translation);
    wchar_t name[MAX_PATH];
    DWORD nameLength = VerLanguageNameW(language.langId, name, MAX_PATH);
    language.name.assign(name, nameLength < MAX_PATH ? nameLength : 0);
    return language;
}

std::wstring FindFirstCdRomDrive() {
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        std::wstring root = {letter, L':'};
        if (GetDriveTypeW(root.c_str()) == DRIVE_CDROM) return root + L"\\";
    }
    return {};
}

std::wstring GetBootDirectory() {
    return ReadMachineText(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", L"BootDir", RegistryViewFlag());
}

std::wstring GetSystemWow64Folder() {
    using TGetSystemWow64Directory = UINT(WINAPI*)(LPWSTR, UINT);
    auto query = LookupProc<TGetSystemWow64Directory>(L"kernel32.dll", "GetSystemWow64DirectoryW");
    wchar_t folder[MAX_PATH + 1];
    UINT n = query ? query(folder, MAX_PATH + 1) : 0;
    return n >= 1 && n <= MAX_PATH ? std::wstring(folder, n) : std::wstring();
}

std::wstring GetIeVersion() {
    return ReadMachineText(L"SOFTWARE\\Microsoft\\Internet Explorer", L"Version", 0);
}

TMemoryFigures GetMemoryTotals(bool totals) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return {};
    if (totals) return {status.ullTotalPhys, status.ullTotalPageFile, status.ullTotalVirtual};
    return {status.ullAvailPhys, status.ullAvailPageFile, status.ullAvailVirtual};
}

long long GetMemoryStatusValue(int kind) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (kind < 0 || kind > 6 || !GlobalMemoryStatusEx(&status)) return -1;
    if (kind == 0) return status.dwMemoryLoad;
    const DWORDLONG figures[] = {status.ullTotalPhys,     status.ullAvailPhys,  status.ullTotalPageFile,
                                 status.ullAvailPageFile, status.ullTotalVirtual, status.ullAvailVirtual};
    // The default rounding mode rounds halves to even.
    return std::llrint(static_cast<double>(figures[kind - 1]) / kMebibyte);
}

std::wstring GetEnvironmentBlockText() {
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return {};
    std::wstring text = EnvironmentBlockText(block);
    FreeEnvironmentStringsW(block);
    return text;
}

std::wstring EnvironmentBlockText(const wchar_t* block) {
    std::wstring text;
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        if (!text.empty()) text += L"$NEWLINE$";
        text += entry;
    }
    return text;
}

}  // namespace kf
