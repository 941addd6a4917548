#include "interpreter/RunStateSave.h"

#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/records/CacheCopy.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/ProductCache.h"
#include "engine/records/StateFile.h"

#include <windows.h>

namespace kf {

std::wstring RunProductCacheFolder(const std::wstring& packagePath) {
    return CacheFolderOf(UseCommonCacheRoot(packagePath), CacheRevisionCode());
}

void SaveRunState(const std::wstring& packagePath) {
    if (Startup().ProductRemoved) return;
    const std::wstring folder = RunProductCacheFolder(packagePath);
    // A folder that failed its check (a link, a folder of others) is left
    // as it stands, its attributes and compression included.
    if (MayUseFolder(folder, TFolderOwner::Run)) {
        SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
        ApplyCacheCompression(folder);
    }
    const bool applied = ApplyInstallCalled.load();
    if (PersistentVariables().empty() && !applied) return;
    // As protected as the folder "Apply Changes" makes: an elevated removal
    // refuses a log set in a folder that others could write.
    if (CreateCacheFolder(folder, UseCommonCacheRoot(packagePath)).empty()) return;
    ApplyCacheCompression(folder);
    SaveFeatureSelections(folder + ExtractFileBaseName(packagePath) + L".dat", false, applied);
}

}  // namespace kf
