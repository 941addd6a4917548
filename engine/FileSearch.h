#pragma once
// File searches by mask. Results are full paths in the order the file system
// enumerates the entries; nothing is sorted. With Recursive set, the matches
// found below each subfolder come before the matches of the folder itself.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The immediate subfolders of Folder, hidden and system ones skipped, each as
// Folder + "\" + name.
std::vector<std::wstring> ListSubfolders(std::wstring_view folder);
// The files (any attributes) matching a path with wildcards; the recursion
// does not enter hidden or system folders.
std::vector<std::wstring> FindFilesByMask(std::wstring_view mask, bool recursive);
// The same search, entering hidden and system folders at the first level.
std::vector<std::wstring> FindFilesByMaskW(std::wstring_view mask, bool recursive);
// The same search, entering every folder at every level, whatever its
// attributes (the files a recursive copy takes).
std::vector<std::wstring> CollectFilesByMask(std::wstring_view mask, bool recursive);
// The matching files, each as its folder (as written) + its 8.3 short name;
// hidden and system folders are entered at every level.
std::vector<std::wstring> ListFilesWithShortNames(std::wstring_view mask, bool recursive);

}  // namespace kf
