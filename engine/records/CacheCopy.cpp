#include "engine/records/CacheCopy.h"

#include <windows.h>

#include <string>

#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/FileCompression.h"
#include "engine/platform/LongPath.h"

namespace kf {

bool IsCacheCompressed() { return IsTrueText(GetScriptVariable(L"VRYN_COMPRESS_INSTALLER_CACHE")); }

void ApplyCacheCompression(std::wstring_view path) { SetNtfsCompression(path, IsCacheCompressed()); }

void CacheCopyFile(std::wstring_view source, std::wstring_view dest) {
    if (ExtractFileDrive(dest).empty() || GetFileSize64(source) == GetFileSize64(dest)) return;
    const std::wstring folder = ExtractFilePath(dest);
    ForceDirectoriesLongPath(folder);
    ApplyCacheCompression(folder);
    if (IsExistingFolder(folder)) CopyFileW(std::wstring(source).c_str(), std::wstring(dest).c_str(), FALSE);
}

}  // namespace kf
