#pragma once
// File searches by mask. Results are full paths in the order the file system
// enumerates the entries; nothing is sorted. With Recursive set, the entries
// found below each subfolder come before the matches of the folder itself.
// No search enters a link (junction, symbolic link or any other reparse
// point): it stays inside the tree it was given and cannot loop.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

struct TFoundEntry {
    std::wstring Path;
    unsigned long Attributes = 0;
};

// Which subfolders a recursive search enters.
enum class TEnterFolders { All, Visible, AllAtFirstLevel };

// Watches a long search: told of every folder entered and every file
// found; once Stopped answers true the search ends with what it has.
class IFileSearchWatch {
public:
    virtual ~IFileSearchWatch() = default;
    virtual void FolderEntered() = 0;
    virtual void FileFound(const std::wstring& path) = 0;
    virtual bool Stopped() const = 0;
};

struct TFileSearch {
    bool Recursive = false;
    // Every subfolder (matching the mask or not) is listed too, after the
    // entries found inside it.
    bool IncludeFolders = false;
    TEnterFolders Enter = TEnterFolders::All;
    IFileSearchWatch* Watch = nullptr;
};

// The entries of Mask's folder that match its file part, as Search asks.
std::vector<TFoundEntry> SearchByMask(std::wstring_view mask, const TFileSearch& search);

// The immediate subfolders of Folder, hidden and system ones skipped, each as
// Folder + "\" + name.
std::vector<std::wstring> ListSubfolders(std::wstring_view folder);
// The files (any attributes) matching a path with wildcards; the recursion
// does not enter hidden or system folders.
std::vector<std::wstring> FindFilesByMask(std::wstring_view mask, bool recursive);
// The same search, entering hidden and system folders at the first level.
std::vector<std::wstring> FindFilesByMaskW(std::wstring_view mask, bool recursive);
// The same search, entering every folder at every level, whatever its
// attributes (the files a recursive copy takes); with IncludeFolders the
// subfolders are listed too.
std::vector<std::wstring> CollectFilesByMask(std::wstring_view mask, bool recursive, bool includeFolders = false);
// The matching files, each as its folder (as written) + its 8.3 short name;
// hidden and system folders are entered at every level.
std::vector<std::wstring> ListFilesWithShortNames(std::wstring_view mask, bool recursive);

}  // namespace kf
