#pragma once
// Loading the libraries the engine binds after start. A library named
// without a path comes from the system folder only; a library given by its
// path (the archive library beside the setup) takes its own dependencies
// from the system folder only. Neither looks in the setup's own folder or
// the current folder, where anyone who can put a file beside a downloaded
// setup could place a library of the same name.
#include <windows.h>

#include <string>

namespace kf {

// Null when the library cannot be loaded (the thread's last error says why).
HMODULE LoadSystemLibrary(const std::wstring& name);
HMODULE LoadLibraryAtPath(const std::wstring& path);

// A function of a system library; null when the library or the function is
// missing. The library stays loaded for the life of the process.
template <typename Fn>
Fn SystemFunction(const wchar_t* library, const char* name) {
    HMODULE module = LoadSystemLibrary(library);
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The system libraries outside the KnownDLLs list that the engine calls
// directly are delay-loaded (bound on their first call, see the top-level
// build); from now on that first call loads them with LoadSystemLibrary.
void InstallDelayLoadHook();

}  // namespace kf
