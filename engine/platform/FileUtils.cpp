#include "engine/platform/FileUtils.h"

#include "engine/core/PathText.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/LongPath.h"

#include <vector>

namespace kf {

bool FileExistsLongPath(std::wstring_view path) {
    DWORD attributes = GetFileAttributesW(ExtendedLengthPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EntryExistsLongPath(std::wstring_view path) {
    return GetFileAttributesW(ExtendedLengthPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring GetShortPath(std::wstring_view path) {
    wchar_t buffer[MAX_PATH];
    size_t n = ShortPathNameWithFallback(path, buffer, MAX_PATH);
    // A count as large as the buffer is the size needed: nothing was written.
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring(path);
}

std::wstring ExpandToLongPath(std::wstring_view path) {
    std::wstring clean;
    for (wchar_t c : path)
        if (c != L'"') clean += c;
    clean = ExcludeTrailingBackslash(clean);
    std::wstring folder = ExcludeTrailingBackslash(ExtractFilePath(clean));
    if (clean.empty() || folder == clean) return clean;
    WIN32_FIND_DATAW entry;
    TFindHandle find(FindFirstFileW(clean.c_str(), &entry));
    if (!find) return clean;
    return folder.empty() ? std::wstring(entry.cFileName) : ExpandToLongPath(folder) + L"\\" + entry.cFileName;
}

std::wstring ExpandFileName(std::wstring_view path) {
    std::wstring text(path);
    DWORD length = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(text.c_str(), length, full.data(), nullptr);
    if (length == 0 || length >= full.size()) return text;
    full.resize(length);
    return full;
}

std::wstring VolumeRoot(std::wstring_view path) {
    const std::wstring text(path);
    const DWORD length = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (length == 0) return {};
    std::wstring root(length + 1, L'\0');  // never longer than the full path
    if (!GetVolumePathNameW(text.c_str(), root.data(), static_cast<DWORD>(root.size()))) return {};
    root.resize(wcslen(root.c_str()));
    return root;
}

uint64_t GetDriveFreeSpace(std::wstring_view path) {
    ULARGE_INTEGER available{};
    std::wstring drive = IncludeTrailingBackslash(ExtractFileDrive(path));
    if (drive.empty() || !GetDiskFreeSpaceExW(drive.c_str(), &available, nullptr, nullptr)) return 0;
    return available.QuadPart;
}

void DeleteFileOnReboot(std::wstring_view path) {
    MoveFileExW(std::wstring(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool ReadFileVersion(std::wstring_view fileName, TFileVersion& version) {
    std::wstring name(fileName);
    version.major = version.minor = version.release = version.build = 0;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
    if (size == 0) return false;
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (GetFileVersionInfoW(name.c_str(), 0, size, data.data()) &&
        VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed) {
        version.major = HIWORD(fixed->dwFileVersionMS);
        version.minor = LOWORD(fixed->dwFileVersionMS);
        version.release = HIWORD(fixed->dwFileVersionLS);
        version.build = LOWORD(fixed->dwFileVersionLS);
        version.versionMS = fixed->dwFileVersionMS;
        version.versionLS = fixed->dwFileVersionLS;
    }
    return true;
}

std::wstring SystemFolder() {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return IncludeTrailingBackslash(system);
}

std::wstring WindowsFolder() { return ExtractFilePath(ExcludeTrailingBackslash(SystemFolder())); }

}  // namespace kf
