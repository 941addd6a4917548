#include "workers/PluginRunner.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/SystemLibrary.h"
#include "workers/GuardedCall.h"
#include "workers/LibraryImports.h"

namespace kf {

namespace {

template <typename Char, typename Progress>
using TRunTimeExecute = int32_t(__stdcall*)(HWND handle, const Char* variables, const Char* parameters,
                                           Progress progress, int32_t* userData, Char* buffer);

// The two calls of the protocol: the length first, then the text into a
// buffer with room for its terminator (the plug-in's own terminator is not
// relied on).
template <typename Char, typename Progress>
int32_t CallPlugin(const char* entryName, HWND handle, std::wstring_view libraryPath, const std::basic_string<Char>& variables,
                   const std::basic_string<Char>& parameters, Progress progress, int32_t* userData,
                   std::basic_string<Char>& text) {
    TLoadedLibrary library = LoadPluginLibrary(libraryPath);
    auto entry = library ? reinterpret_cast<TRunTimeExecute<Char, Progress>>(GetProcAddress(library.get(), entryName))
                         : nullptr;
    if (!entry) return 0;
    int32_t length = -1;
    bool completed = CallGuarded([&] {
        length = entry(handle, variables.c_str(), parameters.c_str(), progress, userData, nullptr);
    });
    if (!completed || length < 0) return -1;
    try {
        std::basic_string<Char> buffer(static_cast<size_t>(length) + 1, Char());
        completed = CallGuarded([&] {
            entry(handle, variables.c_str(), parameters.c_str(), progress, userData, buffer.data());
        });
        buffer[static_cast<size_t>(length)] = Char();
        if (completed) text = buffer.c_str();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return length;
}

TConfinedLibraryLoader confinedLoader = nullptr;  // null: the system's

HMODULE LoadConfined(const std::wstring& path, DWORD flags) {
    return (confinedLoader ? confinedLoader : LoadLibraryExW)(path.c_str(), nullptr, flags);
}

// The system libraries Library imports, loaded from the system folder and
// held in Loaded.
void LoadSystemImports(const std::wstring& library, std::vector<TLoadedLibrary>& loaded) {
    UniqueHandle file(CreateFileW(library.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    for (const std::wstring& name : (file ? ReadImportedLibraries(file.Get()) : std::nullopt).value_or(
             std::vector<std::wstring>()))
        if (HMODULE module = name.find_first_of(L"\\/:") == std::wstring::npos ? LoadSystemLibrary(name) : nullptr)
            loaded.emplace_back(module);
}

// A loader without the search flags (Windows Vista, Windows 7 without its
// loader update) would look for a library's imports beside it first. A
// library the process holds already is the one every later import of its
// name gets: so each library goes by its full path in its order (the
// checked imports before the plug-in), after the system libraries it
// imports, loaded from the system folder.
std::vector<TLoadedLibrary> LoadInOrderByPath(const std::vector<std::wstring>& paths) {
    AppendLogLine(L"      The system's loader cannot confine a plug-in's imports to the system folder: its "
                  L"libraries are loaded by their full paths, the checked ones first");
    std::vector<TLoadedLibrary> loaded;
    for (const std::wstring& path : paths) {
        LoadSystemImports(path, loaded);
        TLoadedLibrary library(LoadConfined(path, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (!library) return {};
        loaded.push_back(std::move(library));
    }
    return loaded;
}

}  // namespace

TLoadedLibrary LoadPluginLibrary(std::wstring_view libraryPath) {
    std::wstring path(libraryPath);
    wchar_t full[MAX_PATH * 4];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) return nullptr;
    // Its own folder is searched for the libraries it needs, the current
    // folder is not.
    return TLoadedLibrary(LoadLibraryExW(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

std::vector<TLoadedLibrary> LoadConfinedLibraries(const std::vector<std::wstring>& paths) {
    std::vector<TLoadedLibrary> loaded;
    for (const std::wstring& path : paths) {
        TLoadedLibrary library(LoadConfined(path, LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (!library && loaded.empty() && GetLastError() == ERROR_INVALID_PARAMETER) return LoadInOrderByPath(paths);
        if (!library) return {};
        loaded.push_back(std::move(library));
    }
    return loaded;
}

void SetConfinedLibraryLoader(TConfinedLibraryLoader loader) { confinedLoader = loader; }

int32_t CallPluginWide(HWND handle, std::wstring_view libraryPath, std::wstring_view variables,
                       std::wstring_view parameters, TPluginProgressW progress, int32_t* userData,
                       std::wstring& result) {
    return CallPlugin("RunTimeExecuteW", handle, libraryPath, std::wstring(variables), std::wstring(parameters),
                      progress, userData, result);
}

int32_t CallPluginAnsi(HWND handle, std::wstring_view libraryPath, std::wstring_view variables,
                       std::wstring_view parameters, TPluginProgressA progress, int32_t* userData,
                       std::wstring& result) {
    std::string text;
    int32_t answer = CallPlugin("RunTimeExecute", handle, libraryPath, WideToAnsi(variables), WideToAnsi(parameters),
                                progress, userData, text);
    if (answer == 0) return -1;  // no entry: the last resort failed
    if (answer > 0) result = AnsiToWide(text);
    return answer;
}

}  // namespace kf
