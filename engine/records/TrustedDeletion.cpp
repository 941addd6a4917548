#include "engine/records/TrustedDeletion.h"

#include "engine/core/PathText.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"
#include "engine/records/ProductCache.h"

#include <windows.h>

namespace kf {

namespace {

// A file still held by a process that is ending may go on a later pass.
constexpr int kPasses = 3;

}  // namespace

bool MayDeleteIn(const std::wstring& folder) {
    if (MayReadCacheFolder(folder)) return true;
    if (GetFileAttributesW(ExcludeTrailingBackslash(folder).c_str()) != INVALID_FILE_ATTRIBUTES)
        AppendLogLine(L"      Nothing deleted in a folder others could change: " + folder);
    return false;
}

bool DeleteTrustedTree(const std::wstring& folder) {
    if (!MayDeleteIn(folder)) return false;
    const std::wstring path = ExcludeTrailingBackslash(folder);
    for (int pass = 0; pass < kPasses && IsExistingFolder(path); ++pass)
        DeleteTree(ExtendedLengthPath(path) + L"\\*.*");
    return true;
}

void EmptyTrustedFolder(const std::wstring& folder) {
    if (!MayDeleteIn(folder)) return;
    for (int pass = 0; pass < kPasses; ++pass) EmptyFolder(folder);
}

bool DeleteTrustedFile(const std::wstring& file) {
    return MayDeleteIn(ExtractFilePath(file)) && DeleteFileW(file.c_str());
}

}  // namespace kf
