#include "engine/records/FolderTrust.h"

#include "engine/core/PathText.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/UserToken.h"
#include "engine/records/ProductCache.h"

#include <utility>

namespace kf {

namespace {

TElevationQuery elevationQuery = IsProcessElevated;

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
        AppendLogLine(L"      Folder the script names not used (" + SystemErrorText(error) + L"): " + folder);
    return false;
}

}  // namespace kf
