#pragma once
// Folder trees for tests: write one from a table, read one back as a map of
// relative path to content (folders map to a marker), fresh scratch folders.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace kf::trees {

inline const std::string kFolderMarker = "<folder>";
using Tree = std::map<std::wstring, std::string>;

inline void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

inline std::string ReadFileBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

// Writes Tree below Root (paths with backslashes; kFolderMarker makes a folder).
inline void WriteTree(const std::wstring& root, const Tree& tree)
{
    CreateDirectoryW(root.c_str(), nullptr);
    for (const auto& [path, content] : tree) {
        for (size_t slash = path.find(L'\\'); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1))
            CreateDirectoryW((root + L"\\" + path.substr(0, slash)).c_str(), nullptr);
        if (content == kFolderMarker)
            CreateDirectoryW((root + L"\\" + path).c_str(), nullptr);
        else
            WriteFileBytes(root + L"\\" + path, content);
    }
}

inline void ReadTreeInto(const std::wstring& root, const std::wstring& prefix, Tree& tree)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((root + L"\\" + prefix + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            tree[prefix + name] = kFolderMarker;
            ReadTreeInto(root, prefix + name + L"\\", tree);
        } else {
            tree[prefix + name] = ReadFileBytes(root + L"\\" + prefix + name);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

inline Tree ReadTree(const std::wstring& root)
{
    Tree tree;
    ReadTreeInto(root, L"", tree);
    return tree;
}

inline void DeleteTree(const std::wstring& root)
{
    for (const auto& [path, content] : ReadTree(root)) {
        const std::wstring full = root + L"\\" + path;
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (content != kFolderMarker)
            DeleteFileW(full.c_str());
    }
    Tree tree = ReadTree(root);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        RemoveDirectoryW((root + L"\\" + it->first).c_str());
    RemoveDirectoryW(root.c_str());
}

// The scratch folders this process made, deleted when it ends so that the
// build folder does not fill with one set per run.
struct ScratchFolders {
    std::vector<std::wstring> Made;
    ~ScratchFolders()
    {
        for (auto it = Made.rbegin(); it != Made.rend(); ++it)
            DeleteTree(*it);
    }
};

// An empty folder Name below the test program's built fixtures folder, one
// of this process's own: two runs of a program at once share that folder.
inline std::wstring ScratchFolder(const std::wstring& fixtures, const std::wstring& name)
{
    static ScratchFolders folders;
    CreateDirectoryW(fixtures.c_str(), nullptr);
    const std::wstring folder = fixtures + L"\\" + name + L"." + std::to_wstring(GetCurrentProcessId());
    DeleteTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    folders.Made.push_back(folder);
    return folder;
}

}  // namespace kf::trees
