#include "engine/platform/FileSearch.h"

#include "engine/core/PathText.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/LongPath.h"

#include <cwchar>

namespace kf {

namespace {

constexpr size_t kShortNameBuffer = 2088;

bool IsDotEntry(const WIN32_FIND_DATAW& entry) {
    return wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0;
}

bool IsFolder(DWORD attributes) { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
bool IsLink(DWORD attributes) { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
bool IsHiddenOrSystem(DWORD attributes) { return attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM); }

// Visits the entries of Pattern until Visit answers false.
template <class Visit> void ForEachEntry(const std::wstring& pattern, Visit visit) {
    WIN32_FIND_DATAW entry;
    TFindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                      FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return;
    do {
        if (!IsDotEntry(entry) && !visit(entry)) return;
    } while (FindNextFileW(find.Get(), &entry));
}

class TSearcher {
public:
    explicit TSearcher(const TFileSearch& search) : search_(search) {}

    void Search(const std::wstring& mask, TEnterFolders enter) {
        if (search_.Watch) search_.Watch->FolderEntered();
        const std::wstring folder = IncludeTrailingBackslash(ExtractFilePath(mask)), pattern = ExtractFileName(mask);
        if (!search_.Recursive && !search_.IncludeFolders) return AppendMatches(mask, folder);
        if (MatchesEveryName(pattern)) return SearchListedOnce(folder, pattern, enter);
        ForEachEntry(folder + L"*.*", [&](const WIN32_FIND_DATAW& entry) {
            return !IsFolder(entry.dwFileAttributes) ||
                   VisitSubfolder({folder + entry.cFileName, entry.dwFileAttributes}, pattern, enter);
        });
        if (!Stopped()) AppendMatches(mask, folder);
    }

    std::vector<TFoundEntry> Found;

private:
    static bool MatchesEveryName(const std::wstring& pattern) { return pattern == L"*" || pattern == L"*.*"; }

    bool Stopped() const { return search_.Watch && search_.Watch->Stopped(); }

    bool Enters(DWORD attributes, TEnterFolders enter) const {
        if (!search_.Recursive || IsLink(attributes)) return false;
        return enter != TEnterFolders::Visible || !IsHiddenOrSystem(attributes);
    }

    // What the subfolder holds, then (with IncludeFolders) the subfolder;
    // false once the search is stopped.
    bool VisitSubfolder(TFoundEntry subfolder, const std::wstring& pattern, TEnterFolders enter) {
        if (Enters(subfolder.Attributes, enter)) {
            Search(subfolder.Path + L"\\" + pattern, enter == TEnterFolders::AllAtFirstLevel ? TEnterFolders::Visible
                                                                                             : enter);
            if (Stopped()) return false;
        }
        if (search_.IncludeFolders) Found.push_back(std::move(subfolder));
        return true;
    }

    // False once the search is stopped.
    bool AppendFile(TFoundEntry file) {
        if (search_.Watch) search_.Watch->FileFound(file.Path);
        Found.push_back(std::move(file));
        return !Stopped();
    }

    void AppendMatches(const std::wstring& mask, const std::wstring& folder) {
        ForEachEntry(mask, [&](const WIN32_FIND_DATAW& entry) {
            return IsFolder(entry.dwFileAttributes) || AppendFile({folder + entry.cFileName, entry.dwFileAttributes});
        });
    }

    // A pattern that matches every name: one listing gives the subfolders
    // and the matches alike (each listed entry costs system calls).
    void SearchListedOnce(const std::wstring& folder, const std::wstring& pattern, TEnterFolders enter) {
        std::vector<TFoundEntry> subfolders, files;
        ForEachEntry(folder + L"*.*", [&](const WIN32_FIND_DATAW& entry) {
            (IsFolder(entry.dwFileAttributes) ? subfolders : files)
                .push_back({folder + entry.cFileName, entry.dwFileAttributes});
            return true;
        });
        for (TFoundEntry& subfolder : subfolders)
            if (!VisitSubfolder(std::move(subfolder), pattern, enter)) return;
        for (TFoundEntry& file : files)
            if (!AppendFile(std::move(file))) return;
    }

    const TFileSearch& search_;
};

std::vector<std::wstring> Paths(std::vector<TFoundEntry>&& entries) {
    std::vector<std::wstring> paths;
    paths.reserve(entries.size());
    for (TFoundEntry& entry : entries) paths.push_back(std::move(entry.Path));
    return paths;
}

std::wstring ShortFileName(const std::wstring& path) {
    std::wstring buffer(kShortNameBuffer, L'\0');
    size_t n = ShortPathNameWithFallback(path, buffer.data(), buffer.size());
    if (n >= buffer.size()) return ExtractFileName(path);
    buffer.resize(n);
    return ExtractFileName(buffer);
}

}  // namespace

std::vector<TFoundEntry> SearchByMask(std::wstring_view mask, const TFileSearch& search) {
    TSearcher searcher(search);
    searcher.Search(std::wstring(mask), search.Enter);
    return std::move(searcher.Found);
}

std::vector<std::wstring> ListSubfolders(std::wstring_view folder) {
    std::wstring parent = IncludeTrailingBackslash(folder);
    std::vector<std::wstring> subfolders;
    ForEachEntry(parent + L"*.*", [&](const WIN32_FIND_DATAW& entry) {
        if (IsFolder(entry.dwFileAttributes) && !IsHiddenOrSystem(entry.dwFileAttributes))
            subfolders.push_back(parent + entry.cFileName);
        return true;
    });
    return subfolders;
}

std::vector<std::wstring> FindFilesByMask(std::wstring_view mask, bool recursive) {
    return Paths(SearchByMask(mask, {.Recursive = recursive, .Enter = TEnterFolders::Visible}));
}

std::vector<std::wstring> FindFilesByMaskW(std::wstring_view mask, bool recursive) {
    return Paths(SearchByMask(mask, {.Recursive = recursive, .Enter = TEnterFolders::AllAtFirstLevel}));
}

std::vector<std::wstring> CollectFilesByMask(std::wstring_view mask, bool recursive, bool includeFolders) {
    return Paths(SearchByMask(mask, {.Recursive = recursive, .IncludeFolders = includeFolders}));
}

std::vector<std::wstring> ListFilesWithShortNames(std::wstring_view mask, bool recursive) {
    std::vector<std::wstring> files = CollectFilesByMask(mask, recursive);
    for (std::wstring& file : files) file = ExtractFilePath(file) + ShortFileName(file);
    return files;
}

}  // namespace kf
