#include "engine/platform/FolderTree.h"

#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/LongPath.h"

#include <string>

namespace kf {

namespace {

bool IsLinkEntry(const WIN32_FIND_DATAW& entry) {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    // Junctions and symbolic links are name surrogates. A system that reports
    // no tag gets the same care: entering a link would delete its target.
    return entry.dwReserved0 == 0 || IsReparseTagNameSurrogate(entry.dwReserved0);
}

bool IsLinkFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    TFindHandle find(FindFirstFileW(folder.c_str(), &entry));
    return find && IsLinkEntry(entry);
}

// Failures are passed over: what cannot be repaired may still be deletable.
// A file with other names is one file under all of them, another user's
// names too: its owner, list and attributes stay, only this name goes.
void PrepareForDeletion(const std::wstring& path) {
    if (HasOtherNames(path)) return;
    TakeOwnershipAndGrantAccess(path);
    ClearEntryAttributes(path);
}

void DeleteFileEntry(const std::wstring& path) {
    PrepareForDeletion(path);
    if (!DeleteFileW(path.c_str()) && IsExistingFile(path)) DeleteEntryOnClose(path);
}

void RemoveFolderEntry(const std::wstring& path) {
    PrepareForDeletion(path);
    RemoveDirectoryW(path.c_str());
}

}  // namespace

void EmptyFolder(std::wstring_view folder) {
    if (folder.empty()) throw EInOutError(L"Unable to create directory", ERROR_PATH_NOT_FOUND);
    DeleteTree(ExtendedLengthPath(IncludeTrailingBackslash(folder)) + L"*.*");
    ForceDirectoriesLongPath(folder);
}

void DeleteTree(std::wstring_view pattern) {
    std::wstring dir = ExtractFilePath(pattern);
    std::wstring self = ExcludeTrailingBackslash(dir);
    if (IsLinkFolder(self)) return RemoveFolderEntry(self);
    WIN32_FIND_DATAW entry;
    TFindHandle find(FindFirstFileW((dir + L"*.*").c_str(), &entry));
    if (!find) return;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = dir + name;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileEntry(path);
        else if (IsLinkEntry(entry))
            RemoveFolderEntry(path);
        else
            DeleteTree(path + L"\\*.*");
    } while (FindNextFileW(find.Get(), &entry));
    find.Reset();
    RemoveFolderEntry(self);
}

}  // namespace kf
