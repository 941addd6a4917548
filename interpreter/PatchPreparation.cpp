#include "interpreter/PatchPreparation.h"

#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TextFile.h"
#include "engine/platform/LongPath.h"
#include "engine/records/ComponentTable.h"
#include "engine/records/ProductCache.h"
#include "engine/records/StateFile.h"
#include "interpreter/RunEnvironment.h"

namespace kf {

namespace {

// The name of the folder that holds the installed product's uninstall
// program: its cache folder, named after its revision code.
std::wstring InstalledRevisionCode() {
    std::wstring program = UninstallProgramUnder(HKEY_CURRENT_USER);
    if (program.empty()) program = UninstallProgramUnder(HKEY_LOCAL_MACHINE);
    return ExtractFileName(ExcludeTrailingBackslash(ExtractFilePath(program)));
}

}  // namespace

bool IsPatchPackagePresent(const TScriptRun& run) {
    return IsExistingFile(ExtractFilePath(run.PackagePath) + ExtractFileBaseName(run.PackagePath) + L".msp");
}

void PreparePatchBuild(const TScriptRun& run) {
    std::wstring& revision = Engine().Script.RevisionCode;
    const std::wstring own = revision;
    try {
        revision = InstalledRevisionCode();
        Engine().PatchedRevisionCode = revision;
        LoadInstalledProductState(run.PackagePath);
        Components().BaselineSize += Components().InstalledSize();
    } catch (...) {
        revision = own;
        throw;
    }
    revision = own;
}

}  // namespace kf
