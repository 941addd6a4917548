#include "engine/LongPath.h"

#include "engine/EngineError.h"
#include "engine/PathText.h"
#include "engine/Text.h"
#include "engine/WinHandle.h"

#include <windows.h>

namespace kf {

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";

bool IsNetworkPath(std::wstring_view path) { return path.starts_with(L"\\\\") && !path.starts_with(kExtendedPrefix); }

bool FolderExistsEitherForm(std::wstring_view path) {
    return IsExistingFolder(path) || IsExistingFolder(ExtendedLengthPath(path));
}

}  // namespace

std::wstring ExtendedLengthPath(std::wstring_view path) {
    if (path.starts_with(kExtendedPrefix)) return std::wstring(path);
    if (IsNetworkPath(path)) return std::wstring(kExtendedUncPrefix) + std::wstring(path.substr(2));
    return std::wstring(kExtendedPrefix) + std::wstring(path);
}

bool CreateDirectoryLongPath(std::wstring_view path) {
    std::wstring plain(path);
    if (CreateDirectoryW(plain.c_str(), nullptr)) return true;
    std::wstring extended = ExtendedLengthPath(path);
    if (CreateDirectoryW(extended.c_str(), nullptr)) return true;
    return IsExistingFolder(extended);
}

bool ForceDirectoriesLongPath(std::wstring_view path) {
    if (path.empty()) throw EInOutError(L"Unable to create directory", ERROR_PATH_NOT_FOUND);
    std::wstring folder = ExcludeTrailingBackslash(path);
    if (folder.size() < 3 || FolderExistsEitherForm(folder)) return true;
    std::wstring parent = ExtractFilePath(folder);
    if (parent == folder) return true;
    // A relative name of one level has no parent to create.
    if (!parent.empty() && !ForceDirectoriesLongPath(parent)) return false;
    return CreateDirectoryLongPath(folder);
}

size_t ShortPathNameWithFallback(std::wstring_view longPath, wchar_t* buffer, size_t bufferLength) {
    std::wstring plain(longPath);
    DWORD capacity = static_cast<DWORD>(buffer ? bufferLength : 0);
    for (const std::wstring& form : {plain, ExtendedLengthPath(longPath)}) {
        DWORD n = GetShortPathNameW(form.c_str(), buffer, capacity);
        // A count of capacity or more means the buffer was too small and holds nothing.
        if (n != 0 && n < capacity) return n;
    }
    if (buffer && bufferLength >= longPath.size() + 1) {
        longPath.copy(buffer, longPath.size());
        buffer[longPath.size()] = L'\0';
        return longPath.size();
    }
    return longPath.size() + 1;
}

bool HardLinkOrCopyFile(std::wstring_view existingFile, std::wstring_view newFile, bool failIfExists) {
    std::wstring source(existingFile), target(newFile);
    if (SameText(ExtractFileDrive(existingFile), ExtractFileDrive(newFile))) {
        if (failIfExists && IsExistingFile(newFile)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return false;
        }
        if (CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) return true;
    }
    return CopyFileW(source.c_str(), target.c_str(), failIfExists) != FALSE;
}

bool IsExistingFile(std::wstring_view path) {
    DWORD attributes = GetFileAttributesW(std::wstring(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsExistingFolder(std::wstring_view path) {
    DWORD attributes = GetFileAttributesW(std::wstring(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Read from the file's own entry: a search of its folder would cost a
// listing of the folder on some file systems, per file the engine copies.
uint64_t GetFileSize64(std::wstring_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(ExtendedLengthPath(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace kf
