#include "dialogs/WorkingFolder.h"

#include <windows.h>

namespace kf {

TWorkingFolder::TWorkingFolder(const std::wstring& folder) {
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    saved_.resize(length);
    saved_.resize(GetCurrentDirectoryW(length, saved_.data()));
    if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
}

TWorkingFolder::~TWorkingFolder() {
    if (!saved_.empty()) SetCurrentDirectoryW(saved_.c_str());
}

}  // namespace kf
