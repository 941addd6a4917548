#include "engine/platform/FolderWay.h"

#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TrustedEntries.h"

#include <vector>

namespace kf {

namespace {

// The folders above Path, outermost first: its volume's root ("C:\" or
// "\\server\share\") down to its parent. False for a path that is no full
// path below a volume's root.
bool FoldersAbove(const std::wstring& path, std::vector<std::wstring>& folders) {
    const std::wstring full = ExcludeTrailingBackslash(WithoutExtendedPrefix(path));
    size_t start = 0;
    if (full.size() > 3 && full[1] == L':' && full[2] == L'\\') {
        start = 3;
    } else if (full.rfind(L"\\\\", 0) == 0) {
        const size_t server = full.find(L'\\', 2);
        const size_t share = server == std::wstring::npos ? server : full.find(L'\\', server + 1);
        if (share == std::wstring::npos || share + 1 >= full.size()) return false;
        start = share + 1;
    } else {
        return false;
    }
    folders.push_back(full.substr(0, start));
    for (size_t slash = full.find(L'\\', start); slash != std::wstring::npos; slash = full.find(L'\\', slash + 1))
        folders.push_back(full.substr(0, slash));
    return true;
}

UniqueHandle OpenReached(const std::wstring& folder) {
    return UniqueHandle(CreateFileW(folder.c_str(), READ_CONTROL,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// A folder above the one checked: the link itself where it is one, then the
// folder it leads to.
DWORD CheckFolderAbove(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A system that opens only a link's target (Wine: a link of the
        // host, changed only by removing and making it anew) leaves the
        // link to whoever may change its folder, which was checked above.
        UniqueHandle link = OpenEntryItself(folder, READ_CONTROL);
        if (!link && GetLastError() != ERROR_REPARSE_ATTRIBUTE_CONFLICT) return GetLastError();
        // Retargeting a link takes only a write.
        if (link)
            if (const DWORD error = CheckEntryGrants(link.Get(), kWriteRights)) return error;
    }
    UniqueHandle reached = OpenReached(folder);
    if (!reached) return GetLastError();
    return CheckEntryGrants(reached.Get(), kRenameRights);
}

DWORD CheckFoldersAbove(const std::wstring& path) {
    std::vector<std::wstring> folders;
    if (!FoldersAbove(path, folders)) return ERROR_BAD_PATHNAME;
    for (const std::wstring& folder : folders)
        if (const DWORD error = CheckFolderAbove(folder)) return error;
    return ERROR_SUCCESS;
}

// The final path of an existing folder, without the extended prefix and a
// trailing backslash; empty when it cannot be opened.
std::wstring ReachedPathOf(const std::wstring& folder) {
    UniqueHandle reached = OpenReached(folder);
    if (!reached) return {};
    const std::wstring path = FinalPathOf(reached.Get());
    return path.empty() ? path : ExcludeTrailingBackslash(WithoutExtendedPrefix(path));
}

}  // namespace

DWORD CheckFolderWay(const std::wstring& path) {
    const std::wstring given = ExcludeTrailingBackslash(ExpandFileName(path));
    if (const DWORD error = CheckFoldersAbove(given)) return error;
    const std::wstring reached = ReachedFolderPath(given);
    if (reached.empty()) return ERROR_PATH_NOT_FOUND;
    // Reached elsewhere: through a link or an alias, whose target's folders
    // are on the way too.
    return SameText(reached, given) ? DWORD(ERROR_SUCCESS) : CheckFoldersAbove(reached);
}

std::wstring ReachedFolderPath(const std::wstring& path) {
    const std::wstring given = ExcludeTrailingBackslash(ExpandFileName(path));
    const std::wstring parent = ExtractFilePath(given);
    const std::wstring name = ExtractFileName(given);
    if (parent.empty() || name.empty()) return {};
    const std::wstring reached = ReachedPathOf(parent);
    return reached.empty() ? reached : IncludeTrailingBackslash(reached) + name;
}

}  // namespace kf
