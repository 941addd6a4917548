#include "engine/records/FolderTrust.h"

#include "engine/core/PathText.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/TrustedEntries.h"
#include "engine/platform/UserToken.h"
#include "engine/records/ProductCache.h"

#include <utility>

namespace kf {

namespace {

TElevationQuery elevationQuery = IsProcessElevated;

// Every entry below Folder held to the check of the folder itself: no link,
// and nobody but the trusted may change it. Sources are not made by the run,
// so a subfolder or file of them may carry a list of its own. 0 when all
// pass, else the error of the first that fails, which Failed names.
DWORD CheckEntriesBelow(const std::wstring& folder, std::wstring& failed) {
    const TFileSearch search{.Recursive = true, .IncludeFolders = true};
    for (const TFoundEntry& entry : SearchByMask(IncludeTrailingBackslash(folder) + L"*", search)) {
        failed = entry.Path;
        if (entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ERROR_REPARSE_ATTRIBUTE_CONFLICT;
        const UniqueHandle handle = OpenEntryItself(entry.Path, READ_CONTROL);
        if (!handle) return GetLastError();
        if (const DWORD error = CheckTrustedEntry(handle.Get(), ShutsOutUnelevated())) return error;
    }
    failed.clear();
    return ERROR_SUCCESS;
}

}  // namespace

bool RunIsElevated() { return elevationQuery(); }

TElevationQuery SetElevationQuery(TElevationQuery query) {
    return std::exchange(elevationQuery, query ? query : IsProcessElevated);
}

DWORD CheckScriptFolder(const std::wstring& folder, bool elevated) {
    const std::wstring path = ExcludeTrailingBackslash(folder);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ERROR_REPARSE_ATTRIBUTE_CONFLICT;
    return elevated ? CheckCacheFolder(path) : DWORD(ERROR_SUCCESS);
}

bool MayUseFolder(const std::wstring& folder, TFolderOwner owner) {
    if (owner == TFolderOwner::Run) return MayReadCacheFolder(folder);
    const DWORD error = CheckScriptFolder(folder, RunIsElevated());
    if (error == ERROR_SUCCESS) return true;
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        AppendLogLine({L"      Folder the script names not used (", SystemErrorText(error), L"): ", folder});
    return false;
}

DWORD CheckSourceFolder(const std::wstring& folder) {
    if (!RunIsElevated()) return ERROR_SUCCESS;
    std::wstring failed;
    DWORD error = CheckScriptFolder(folder, true);
    if (error == ERROR_SUCCESS) error = CheckEntriesBelow(folder, failed);
    if (error != ERROR_SUCCESS)
        AppendLogLine({L"      Sources not read from a folder others could change (", SystemErrorText(error), L"): ",
                       folder, (failed.empty() ? L"" : L" (at " + failed + L")")});
    return error;
}

}  // namespace kf
