#include "engine/platform/SystemLibrary.h"

#include "engine/platform/SafeDLLPath.h"

#include <delayimp.h>

#include <cstring>

namespace kf {

namespace {

// Systems without the update that brought the search flags refuse them.
bool SearchFlagsRefused() { return GetLastError() == ERROR_INVALID_PARAMETER; }

FARPROC WINAPI DelayLoadNotice(unsigned notice, PDelayLoadInfo info) {
    if (notice != dliNotePreLoadLibrary) return nullptr;
    const char* name = info->szDll;
    return reinterpret_cast<FARPROC>(LoadSystemLibrary(std::wstring(name, name + std::strlen(name))));
}

}  // namespace

HMODULE LoadSystemLibrary(const std::wstring& name) {
    HMODULE module = QuietLoadLibrary(name, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module || !SearchFlagsRefused()) return module;
    std::wstring folder = GetSystemDir();
    return folder.empty() ? nullptr : QuietLoadLibrary(folder + L"\\" + name, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadLibraryAtPath(const std::wstring& path) {
    HMODULE module = QuietLoadLibrary(path, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module || !SearchFlagsRefused()) return module;
    // The library's own folder comes first here, then the hardened order.
    return QuietLoadLibrary(path, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void InstallDelayLoadHook() { __pfnDliNotifyHook2 = DelayLoadNotice; }

}  // namespace kf
