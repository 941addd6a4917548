#include "interpreter/SetupPackageRun.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineValues.h"
#include "engine/core/LanguageTable.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "workers/MsiDatabase.h"
#include "workers/MsiThread.h"

namespace kf {

namespace {

// The package is edited before it runs, so it runs from a copy: the
// setup's own file (perhaps on a read-only medium, or shared) stays as it
// was shipped. Windows Installer keeps the folder a package ran from as the
// product's source (its repairs, its uninstall registration): an install
// runs the copy the product cache keeps, which lasts as long as the
// product, a removal the support folder's. A second run of the package in
// one setup takes the copy the first edited, with what it was given.
std::wstring PackageCopy(TScriptRun& run, const std::wstring& folder, std::wstring& errorText) {
    const std::wstring name = ExtractFileBaseName(run.PackagePath) + L".msi";
    const std::wstring copy = folder + name;
    if (IsExistingFile(copy) && (SameText(copy, run.PackagePath) || SameText(copy, run.EditedPackage))) return copy;
    // The main block placed the setup's package in the support folder.
    std::wstring source = run.PackagePath;
    if (!IsExistingFile(source)) source = ExtractFilePath(CommandLineParam(0)) + name;
    if (!IsExistingFile(source)) {
        errorText = L"The Windows Installer package \"" + source + L"\" is missing";
        return {};
    }
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!CopyFileW(source.c_str(), copy.c_str(), FALSE)) {
        errorText = SystemErrorText(GetLastError()) + L"\r\r" + copy;
        return {};
    }
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    run.EditedPackage = copy;
    return copy;
}

// The folder the package's actions take the property file from goes on
// Windows Installer's command line (MsiThread), not with the recorded
// commands: those are kept in the package copies and the product cache's
// record, which outlive the run's folder. A record an earlier build kept
// loses it. The chosen language goes with the recorded commands.
void RecordRunValues(const TScriptRun& run) {
    std::vector<std::wstring>& recorded = DeferredCommandList();
    for (size_t i = 0; i + 1 < recorded.size();) {
        if (SameText(recorded[i], L"MSINTEMP")) {
            recorded.erase(recorded.begin() + static_cast<std::ptrdiff_t>(i),
                           recorded.begin() + static_cast<std::ptrdiff_t>(i + 2));
        } else {
            i += 2;
        }
    }
    if (!run.CurrentLanguage.empty()) AddDeferredMsiCommand(L"ProductLanguage", LanguageNameToLcid(run.CurrentLanguage));
}

TMsiRunRequest RunRequest(const TScriptRun& run, bool install) {
    TMsiRunRequest request;
    request.Variables = ExportVariablesCommaText();
    request.ExtraList = ToCommaText(run.ActionLineStates);
    request.Properties = ToCommaText(DeferredCommandList());
    request.ProductCode = Engine().Script.ProductCode;
    request.Install = install;
    request.InstallLocation = GetScriptVariable(L"ARPINSTALLLOCATION");
    request.DataDir = Startup().DataDir;
    request.MediaDir = ExtractFilePath(CommandLineParam(0));
    request.PageWindow = run.ModelessPageWindow;
    return request;
}

}  // namespace

int RunSetupPackage(TScriptRun& run, bool install, const std::wstring& folder, std::wstring& errorText) {
    RecordRunValues(run);
    TMsiRunRequest request = RunRequest(run, install);
    request.PackagePath = PackageCopy(run, folder, errorText);
    if (request.PackagePath.empty()) return kMsiRunFailed;
    if (!install) PendKeptBackPairs(request.PackagePath, DeferredCommandList());
    UpdateShortcutTable(request.PackagePath, ShortcutUpdateList());
    UpdateProgIdTable(request.PackagePath, ProgIdUpdateList());
    return RunMsiThreadAndWait(request, errorText);
}

int RunSetupPatch(TScriptRun& run, std::wstring& errorText) {
    TMsiRunRequest request = RunRequest(run, true);
    request.PatchMode = true;
    request.PackagePath = ExtractFilePath(run.PackagePath) + ExtractFileBaseName(run.PackagePath) + L".msp";
    if (!IsExistingFile(request.PackagePath)) {
        errorText = L"The Windows Installer patch \"" + request.PackagePath + L"\" is missing";
        return kMsiRunFailed;
    }
    return RunMsiThreadAndWait(request, errorText);
}

}  // namespace kf
