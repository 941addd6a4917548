#include "engine/platform/FolderTree.h"

#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/platform/HeldFolder.h"
#include "engine/platform/LongPath.h"

#include <string>

namespace kf {

void EmptyFolder(std::wstring_view folder) {
    if (folder.empty()) throw EInOutError(L"Unable to create directory", ERROR_PATH_NOT_FOUND);
    THeldFolder(ExcludeTrailingBackslash(folder)).Empty();
    ForceDirectoriesLongPath(folder);
}

void DeleteTree(std::wstring_view pattern) {
    THeldFolder folder(ExcludeTrailingBackslash(ExtractFilePath(pattern)));
    folder.Empty();
    folder.Remove();
}

}  // namespace kf
