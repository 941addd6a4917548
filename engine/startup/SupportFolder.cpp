#include "engine/startup/SupportFolder.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"

#include <windows.h>

namespace kf {

std::wstring CreateSupportFolder(const std::wstring& tempDir) {
    for (long long n = 1;; ++n) {
        std::wstring candidate = tempDir + L"zov" + IntToText(n);
        if (IsExistingFolder(candidate) || IsExistingFile(candidate)) continue;
        // Claimed by creating it: a setup started at the same moment that
        // created the same name first makes this one move on.
        if (CreatePrivateFolder(candidate)) return candidate + L"\\";
        if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
        // The temporary folder itself may be missing.
        if (ForceDirectoriesLongPath(tempDir) && CreatePrivateFolder(candidate)) return candidate + L"\\";
        throw EEngineError(L"Unable to create directory " + candidate);
    }
}

void RemoveSupportFolder(const std::wstring& supportDir) {
    if (supportDir.empty() || !IsExistingFolder(supportDir)) return;
    for (int pass = 0; pass < 3; ++pass) EmptyFolder(supportDir);
    RemoveDirectoryW(ExtendedLengthPath(supportDir).c_str());
}

}  // namespace kf
