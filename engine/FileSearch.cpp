#include "engine/FileSearch.h"

#include "engine/LongPath.h"
#include "engine/PathText.h"
#include "engine/WinHandle.h"

#include <functional>

namespace kf {

namespace {

constexpr size_t kShortNameBuffer = 2088;

bool IsDotEntry(const WIN32_FIND_DATAW& entry) {
    return wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0;
}

bool IsFolderEntry(const WIN32_FIND_DATAW& entry) { return entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY; }

void ForEachEntry(const std::wstring& pattern, const std::function<void(const WIN32_FIND_DATAW&)>& visit) {
    WIN32_FIND_DATAW entry;
    TFindHandle find(FindFirstFileW(pattern.c_str(), &entry));
    if (!find) return;
    do {
        if (!IsDotEntry(entry)) visit(entry);
    } while (FindNextFileW(find.Get(), &entry));
}

void Append(std::vector<std::wstring>& to, std::vector<std::wstring>&& more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The files of Mask itself, each given as Folder + what Name makes of it.
void AppendMatches(std::vector<std::wstring>& found, std::wstring_view mask, const std::wstring& folder,
                   const std::function<std::wstring(const std::wstring&)>& name) {
    ForEachEntry(std::wstring(mask), [&](const WIN32_FIND_DATAW& entry) {
        if (!IsFolderEntry(entry)) found.push_back(folder + name(entry.cFileName));
    });
}

using TSearch = std::vector<std::wstring> (*)(std::wstring_view, bool);

// The two passes shared by the searches that enter every first-level folder.
std::vector<std::wstring> SearchAllFolders(std::wstring_view mask, bool recursive, TSearch deeper,
                                           const std::function<std::wstring(const std::wstring&)>& name) {
    std::wstring folder = IncludeTrailingBackslash(ExtractFilePath(mask));
    std::wstring pattern = ExtractFileName(mask);
    std::vector<std::wstring> found;
    if (recursive)
        ForEachEntry(folder + L"*.*", [&](const WIN32_FIND_DATAW& entry) {
            if (IsFolderEntry(entry)) Append(found, deeper(folder + entry.cFileName + L"\\" + pattern, true));
        });
    AppendMatches(found, mask, folder, name);
    return found;
}

std::wstring ShortFileName(const std::wstring& path) {
    std::wstring buffer(kShortNameBuffer, L'\0');
    size_t n = ShortPathNameWithFallback(path, buffer.data(), buffer.size());
    if (n >= buffer.size()) return ExtractFileName(path);
    buffer.resize(n);
    return ExtractFileName(buffer);
}

}  // namespace

std::vector<std::wstring> ListSubfolders(std::wstring_view folder) {
    std::wstring parent = IncludeTrailingBackslash(folder);
    std::vector<std::wstring> subfolders;
    ForEachEntry(parent + L"*.*", [&](const WIN32_FIND_DATAW& entry) {
        if (IsFolderEntry(entry) && !(entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            subfolders.push_back(parent + entry.cFileName);
    });
    return subfolders;
}

std::vector<std::wstring> FindFilesByMask(std::wstring_view mask, bool recursive) {
    std::wstring folder = ExtractFilePath(mask);
    std::wstring pattern = ExtractFileName(mask);
    std::vector<std::wstring> found;
    if (recursive)
        for (const std::wstring& subfolder : ListSubfolders(folder))
            Append(found, FindFilesByMask(subfolder + L"\\" + pattern, true));
    AppendMatches(found, mask, IncludeTrailingBackslash(folder), [](const std::wstring& name) { return name; });
    return found;
}

std::vector<std::wstring> FindFilesByMaskW(std::wstring_view mask, bool recursive) {
    return SearchAllFolders(mask, recursive, FindFilesByMask, [](const std::wstring& name) { return name; });
}

std::vector<std::wstring> CollectFilesByMask(std::wstring_view mask, bool recursive) {
    return SearchAllFolders(mask, recursive, CollectFilesByMask, [](const std::wstring& name) { return name; });
}

std::vector<std::wstring> ListFilesWithShortNames(std::wstring_view mask, bool recursive) {
    std::wstring folder = IncludeTrailingBackslash(ExtractFilePath(mask));
    return SearchAllFolders(mask, recursive, ListFilesWithShortNames,
                            [&](const std::wstring& name) { return ShortFileName(folder + name); });
}

}  // namespace kf
