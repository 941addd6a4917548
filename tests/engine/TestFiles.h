#pragma once
// Files for tests: a fresh folder under the temporary folder, removed with
// everything in it when the test ends (read-only files, long paths and
// links included), and whole-file reads and writes.
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"

#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kf::test {

// A new empty folder under the temporary folder. Always a new one: Wine
// gives later processes the same ids, and a folder an earlier run left
// behind would mix its files into the test. Its name is a short name of its
// own ("k" and seven hex digits): a longer one has a short alias that Wine
// makes from a hash of a few bits, which other folders of the shared
// temporary folder can share, and a path through the alias then leads into
// one of theirs.
inline std::filesystem::path NewTestFolder() {
    static unsigned counter = 0;
    std::filesystem::path path;
    do {
        wchar_t name[9];
        swprintf(name, 9, L"k%04x%03x", GetCurrentProcessId() & 0xFFFF, ++counter & 0xFFF);
        path = std::filesystem::temp_directory_path() / name;
    } while (!std::filesystem::create_directory(path));
    return path;
}

class TempDir {
public:
    TempDir() : path_(NewTestFolder()) {}
    ~TempDir() { DeleteTree(ExtendedLengthPath(path_.wstring()) + L"\\*.*"); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::wstring operator/(std::wstring_view name) const { return (path_ / name).wstring(); }
    std::wstring Path() const { return path_.wstring(); }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates (or replaces) a file with the given bytes and attributes.
inline void WriteFileWithAttributes(const std::wstring& path, const std::string& bytes, DWORD attributes) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteBytes(path, bytes);
    SetFileAttributesW(path.c_str(), attributes);
}

// Whether nothing else holds Path open (a folder too): an open handle on a
// folder keeps Windows from renaming it and its ancestors.
inline bool OpenByNobody(const std::wstring& path) {
    HANDLE alone = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (alone == INVALID_HANDLE_VALUE) return false;
    CloseHandle(alone);
    return true;
}

inline bool FileExists(const std::wstring& path) { return std::filesystem::exists(std::filesystem::path(path)); }

// The files below Folder that hold the ASCII Text, as bytes or UTF-16; a
// program is left out (a cached setup is the test's own, whose code may
// hold the text).
inline std::vector<std::wstring> FilesHolding(const std::wstring& folder, std::string_view text) {
    std::string wide;
    for (char c : text) wide += std::string{c, '\0'};
    std::vector<std::wstring> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file() || entry.path().extension() == L".exe") continue;
        const std::string bytes = ReadBytes(entry.path().wstring());
        if (bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos)
            found.push_back(entry.path().wstring());
    }
    return found;
}

// The number of names the file has (0 when it cannot be opened).
inline DWORD LinkCount(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(file, &info);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return read ? info.nNumberOfLinks : 0;
}

}  // namespace kf::test
