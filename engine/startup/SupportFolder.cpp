#include "engine/startup/SupportFolder.h"

#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/HeldFolder.h"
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
    if (supportDir.empty()) return;
    // Held from the first pass to its removal and never made again: a folder
    // made again would take the list its parent hands down, which in a
    // shared temporary folder lets others create in it.
    THeldFolder folder(ExcludeTrailingBackslash(supportDir));
    folder.Empty();
    folder.Remove();
}

}  // namespace kf
