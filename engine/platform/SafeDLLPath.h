#pragma once
// Start-up hardening of the library search: the process loads libraries by
// name from the system folder only, never from the current folder, and file
// searches use the safe search mode. Runs once at process start, before any
// other start step.
#include <windows.h>

#include <string>
#include <vector>

namespace kf {

// The system calls the hardening makes; null function pointers stand for
// functions the running system lacks.
struct TDllSearchCalls {
    DWORD MajorVersion = 0;
    DWORD MinorVersion = 0;
    BOOL(WINAPI* SetDefaultDllDirectories)(DWORD flags) = nullptr;
    BOOL(WINAPI* SetDllDirectoryW)(LPCWSTR path) = nullptr;
    BOOL(WINAPI* SetSearchPathMode)(DWORD flags) = nullptr;
    std::wstring SystemDir;  // without trailing backslash; empty when unknown
    HMODULE (*LoadLibraryByPath)(const std::wstring& path) = nullptr;
};

// The libraries loaded from the system folder by full path where the
// system folder cannot be made the only search place.
extern const std::vector<std::wstring> kPreloadedSystemLibraries;

void ApplySafeDllPath(const TDllSearchCalls& calls);
// The start step: ApplySafeDllPath with the running system's calls; the
// delay-loaded system libraries load from the system folder from here on.
void HardenDllSearchPath();

std::wstring GetSystemDir();
// LoadLibraryExW without the system's "file not found" box and with the
// floating-point control word kept; the thread's last error is the load's.
HMODULE QuietLoadLibrary(const std::wstring& path, DWORD flags = 0);

}  // namespace kf
