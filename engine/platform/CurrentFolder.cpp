#include "engine/platform/CurrentFolder.h"

#include <windows.h>

namespace kf {

TCurrentFolderFrame::TCurrentFolderFrame(const std::wstring& folder) {
    if (folder.empty()) return;
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    previous_.resize(size);
    DWORD length = size ? GetCurrentDirectoryW(size, previous_.data()) : 0;
    previous_.resize(length < size ? length : 0);
    SetCurrentDirectoryW(folder.c_str());
}

TCurrentFolderFrame::~TCurrentFolderFrame() {
    if (!previous_.empty()) SetCurrentDirectoryW(previous_.c_str());
}

}  // namespace kf
