#include "engine/platform/SafeDLLPath.h"

#include "engine/core/WinHandle.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemLibrary.h"

#include <float.h>

namespace kf {

const std::vector<std::wstring> kPreloadedSystemLibraries = {
    L"uxtheme.dll", L"userenv.dll", L"setupapi.dll", L"apphelp.dll",  L"propsys.dll",
    L"dwmapi.dll",  L"cryptbase.dll", L"oleacc.dll", L"version.dll",  L"profapi.dll",
    L"comres.dll",  L"clbcatq.dll", L"ntmarta.dll",
};

namespace {

constexpr DWORD kSearchSystem32Only = 0x800;    // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD kSafeSearchPermanent = 0x8001;  // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | _PERMANENT
// The parts of the floating-point control word a library's start may change
// (precision control exists on x86 only).
#ifdef _WIN64
constexpr unsigned kKeptControlBits = _MCW_EM | _MCW_RC;
#else
constexpr unsigned kKeptControlBits = _MCW_EM | _MCW_RC | _MCW_PC;
#endif

bool IsVista(const TDllSearchCalls& calls) { return calls.MajorVersion == 6 && calls.MinorVersion == 0; }

// Takes the current folder out of the search order and binds the libraries
// a GUI process loads by name to their system-folder copies.
void PreloadSystemLibraries(const TDllSearchCalls& calls) {
    if (calls.SetDllDirectoryW) calls.SetDllDirectoryW(L"");
    if (calls.SystemDir.empty()) return;
    std::wstring folder = calls.SystemDir + L"\\";
    for (const std::wstring& name : kPreloadedSystemLibraries) calls.LoadLibraryByPath(folder + name);
}

}  // namespace

void ApplySafeDllPath(const TDllSearchCalls& calls) {
    bool systemFolderOnly = false;
    // Vista's SetDefaultDllDirectories (from an update) is not trusted.
    if (!IsVista(calls) && calls.SetDefaultDllDirectories) {
        systemFolderOnly = calls.SetDefaultDllDirectories(kSearchSystem32Only) != 0;
    }
    if (!systemFolderOnly) PreloadSystemLibraries(calls);
    if (calls.SetSearchPathMode) calls.SetSearchPathMode(kSafeSearchPermanent);
}

void HardenDllSearchPath() {
    InstallDelayLoadHook();
    TVersionRecord version = ReadVersionRecord();
    TDllSearchCalls calls;
    calls.MajorVersion = version.major;
    calls.MinorVersion = version.minor;
    calls.SetDefaultDllDirectories = LookupProc<decltype(calls.SetDefaultDllDirectories)>(L"kernel32.dll", "SetDefaultDllDirectories");
    calls.SetDllDirectoryW = LookupProc<decltype(calls.SetDllDirectoryW)>(L"kernel32.dll", "SetDllDirectoryW");
    calls.SetSearchPathMode = LookupProc<decltype(calls.SetSearchPathMode)>(L"kernel32.dll", "SetSearchPathMode");
    calls.SystemDir = GetSystemDir();
    calls.LoadLibraryByPath = [](const std::wstring& path) { return QuietLoadLibrary(path); };
    ApplySafeDllPath(calls);
}

std::wstring GetSystemDir() {
    wchar_t buffer[MAX_PATH + 1];
    UINT length = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

HMODULE QuietLoadLibrary(const std::wstring& path, DWORD flags) {
    UINT previousMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    unsigned int controlWord = _controlfp(0, 0);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, flags);
    DWORD error = GetLastError();
    _controlfp(controlWord, kKeptControlBits);
    SetErrorMode(previousMode);
    SetLastError(error);
    return module;
}

}  // namespace kf
