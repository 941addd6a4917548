#include "engine/records/TrustedDeletion.h"

#include "engine/core/PathText.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/FolderTree.h"

#include <windows.h>

namespace kf {

bool MayDeleteIn(const std::wstring& folder, TFolderOwner owner) {
    if (MayUseFolder(folder, owner)) return true;
    if (GetFileAttributesW(ExcludeTrailingBackslash(folder).c_str()) != INVALID_FILE_ATTRIBUTES)
        AppendLogLine({L"      Nothing deleted in a folder that failed its check: ", folder});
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

bool DeleteTrustedFile(const std::wstring& file, TFolderOwner owner) {
    return MayDeleteIn(ExtractFilePath(file), owner) && DeleteFileW(file.c_str());
}

}  // namespace kf
