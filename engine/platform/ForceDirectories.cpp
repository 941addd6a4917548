#include "engine/platform/ForceDirectories.h"

#include "engine/core/EngineError.h"

#include <windows.h>

namespace kf {

namespace {

bool FolderExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool ForceDirectoriesRecorded(std::wstring_view path, std::vector<std::wstring>& created) {
    if (path.empty()) throw EEngineError(L"Unable to create directory");
    std::wstring folder(path);
    if (folder.back() == L'\\') folder.pop_back();
    size_t separator = folder.find_last_of(L"\\:");
    std::wstring parent = separator == std::wstring::npos ? folder : folder.substr(0, separator + 1);
    if (folder.size() < 3 || FolderExists(folder) || parent == folder) return true;
    if (!ForceDirectoriesRecorded(parent, created) || !CreateDirectoryW(folder.c_str(), nullptr)) return false;
    created.push_back(folder);
    return true;
}

}  // namespace kf
