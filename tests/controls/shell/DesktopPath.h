#pragma once
// The user's desktop folder as the shell controls show it.
#include <shlobj.h>

#include <string>

#include "engine/core/PathText.h"

namespace kf::test {

// The desktop's file-system folder, with a trailing backslash.
inline std::wstring DesktopPath() {
    wchar_t desktop[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop);
    return IncludeTrailingBackslash(desktop);
}

}  // namespace kf::test
