#pragma once
// The plug-in execution interface: a plug-in library exports
// "RunTimeExecuteW" (UTF-16 texts) or "RunTimeExecute" (texts in the system
// ANSI code page), both stdcall:
//   int32 RunTimeExecuteW(HWND Handle, Variables, Parameters,
//                         PluginProgressCallback Progress, int32* UserData, Buffer)
// Variables: all script variables as comma text of names and values;
// Parameters: the command's parameter text. Called with Buffer null it
// answers the length of its result in characters, or -1 for failure; called
// again with a buffer it writes its result there: a comma text of names and
// values of the variables to set. Progress (Percent, Text) answers whether
// the plug-in is to go on.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

struct TLibraryFree {
    void operator()(HMODULE library) const { FreeLibrary(library); }
};
using TLoadedLibrary = std::unique_ptr<std::remove_pointer_t<HMODULE>, TLibraryFree>;

// A plug-in library by its full path (a relative path is made full); its
// own folder, not the current one, is searched for what it needs.
TLoadedLibrary LoadPluginLibrary(std::wstring_view libraryPath);

// Libraries by their full paths, loaded in that order, each taking its
// imports only from the system folder and from the libraries loaded
// already (those before it). A library loaded so stays the one that a
// later load by the same path gives (LoadPluginLibrary, CallPluginWide).
// Where the loader refuses the system-folder search, a line in the trace
// says so, and each library is loaded by its full path after the system
// libraries it imports, so that every import it has is one loaded already.
// Empty when one of them does not load.
std::vector<TLoadedLibrary> LoadConfinedLibraries(const std::vector<std::wstring>& paths);
// Test seam: the loader LoadConfinedLibraries calls (LoadLibraryExW's
// arguments); null restores the system's.
using TConfinedLibraryLoader = HMODULE(WINAPI*)(LPCWSTR path, HANDLE reserved, DWORD flags);
void SetConfinedLibraryLoader(TConfinedLibraryLoader loader);

using TPluginProgressW = unsigned char(__stdcall*)(int32_t percent, const wchar_t* text);
using TPluginProgressA = unsigned char(__stdcall*)(int32_t percent, const char* text);

// The library is loaded by its full path (a relative path is made full) for
// the call and freed after it. The result: 0 when the library lacks the
// entry (Result unchanged); -1 when the plug-in failed, including an
// exception that it did not handle itself (Result unchanged); otherwise the
// length it answered, with Result the text it wrote.
int32_t CallPluginWide(HWND handle, std::wstring_view libraryPath, std::wstring_view variables,
                       std::wstring_view parameters, TPluginProgressW progress, int32_t* userData,
                       std::wstring& result);
// The same through "RunTimeExecute"; a library without that entry gives -1.
int32_t CallPluginAnsi(HWND handle, std::wstring_view libraryPath, std::wstring_view variables,
                       std::wstring_view parameters, TPluginProgressA progress, int32_t* userData,
                       std::wstring& result);

}  // namespace kf
