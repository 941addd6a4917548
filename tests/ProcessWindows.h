#pragma once
// Another process's windows as the window manager keeps them, read without a
// message to that process: a setup may be busy, or hung, and not answer.
#include <windows.h>

#include <string>
#include <vector>

namespace kf::test {

namespace windows_detail {
inline BOOL CALLBACK Collect(HWND window, LPARAM windows) {
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}
}  // namespace windows_detail

// The process's top-level windows, shown or not, topmost first. The list is
// taken at once, so a window closed meanwhile does not cut the walk short.
inline std::vector<HWND> TopLevelWindows(DWORD processId) {
    std::vector<HWND> all, ours;
    EnumWindows(windows_detail::Collect, reinterpret_cast<LPARAM>(&all));
    for (HWND window : all) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) ours.push_back(window);
    }
    return ours;
}

// Every window below Parent, at any depth.
inline std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(parent, windows_detail::Collect, reinterpret_cast<LPARAM>(&children));
    return children;
}

inline std::wstring ShownCaption(HWND window) {
    wchar_t text[256] = {};
    InternalGetWindowText(window, text, 256);
    return text;
}

inline std::wstring WindowClass(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

}  // namespace kf::test
