#include "interpreter/RunStateSave.h"

#include "engine/CacheCopy.h"
#include "engine/EngineValues.h"
#include "engine/FileUtils.h"
#include "engine/LongPath.h"
#include "engine/NativeSettings.h"
#include "engine/PathText.h"
#include "engine/ProductCache.h"
#include "engine/ScriptVariables.h"
#include "engine/StartupValues.h"
#include "engine/StateFile.h"

#include <windows.h>

namespace kf {

std::wstring RunProductCacheFolder(const std::wstring& packagePath) {
    return GetCacheRoot(UseCommonCacheRoot(packagePath)) + CacheRevisionCode() + L"\\";
}

void SaveRunState(const std::wstring& packagePath) {
    if (Startup().ProductRemoved) return;
    const std::wstring folder = RunProductCacheFolder(packagePath);
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
    ApplyCacheCompression(folder);
    const bool applied = ApplyInstallCalled.load();
    if (PersistentVariables().empty() && !applied) return;
    // As protected as the folder "Apply Changes" makes: an elevated removal
    // refuses a log set in a folder that others could write.
    CreateCacheFolder(folder, UseCommonCacheRoot(packagePath));
    if (!IsExistingFolder(folder)) return;
    ApplyCacheCompression(folder);
    SaveFeatureSelections(folder + ExtractFileBaseName(packagePath) + L".dat", false, applied);
}

}  // namespace kf
