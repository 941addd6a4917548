#include "engine/records/TrustedDeletion.h"

#include "engine/core/PathText.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/FolderTree.h"
#include "engine/records/ProductCache.h"

#include <windows.h>

namespace kf {

bool MayDeleteIn(const std::wstring& folder) {
    if (MayReadCacheFolder(folder)) return true;
    if (GetFileAttributesW(ExcludeTrailingBackslash(folder).c_str()) != INVALID_FILE_ATTRIBUTES)
        AppendLogLine(L"      Nothing deleted in a folder others could change: " + folder);
    return false;
}

bool DeleteTrustedTree(const std::wstring& folder) {
    if (!MayDeleteIn(folder)) return false;
    DeleteTree(IncludeTrailingBackslash(folder) + L"*.*");
    return true;
}

void EmptyTrustedFolder(const std::wstring& folder) {
    if (!MayDeleteIn(folder)) return;
    EmptyFolder(folder);
}

bool DeleteTrustedFile(const std::wstring& file) {
    return MayDeleteIn(ExtractFilePath(file)) && DeleteFileW(file.c_str());
}

}  // namespace kf
