#include "interpreter/SetupPackageRun.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineValues.h"
#include "engine/core/LanguageTable.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "workers/MsiDatabase.h"
#include "workers/MsiThread.h"

namespace kf {

namespace {

// The package is edited before it runs, so it runs from the support
// folder: the setup's own file (perhaps on a read-only medium, or shared)
// stays as it was shipped.
std::wstring PrivatePackageCopy(const TScriptRun& run, std::wstring& errorText) {
    const std::wstring name = ExtractFileBaseName(run.PackagePath) + L".msi";
    const std::wstring copy = Engine().SupportDir + name;
    if (IsExistingFile(copy)) return copy;
    const std::wstring shipped = ExtractFilePath(CommandLineParam(0)) + name;
    if (!IsExistingFile(shipped)) {
        errorText = L"The Windows Installer package \"" + shipped + L"\" is missing";
        return {};
    }
    if (!CopyFileW(shipped.c_str(), copy.c_str(), FALSE)) {
        errorText = SystemErrorText(GetLastError()) + L"\r\r" + copy;
        return {};
    }
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    return copy;
}

// The installer's temporary folder and the chosen language go to the
// package with the recorded commands.
void RecordRunValues(const TScriptRun& run) {
    const std::wstring& temp = Startup().TempDir;
    AddMsiStringPair(L"MSINTEMP", temp);
    AddDeferredCommandLine(L"MSINTEMP");
    AddDeferredCommandLine(temp);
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

int RunSetupPackage(TScriptRun& run, bool install, std::wstring& errorText) {
    RecordRunValues(run);
    TMsiRunRequest request = RunRequest(run, install);
    request.PackagePath = PrivatePackageCopy(run, errorText);
    if (request.PackagePath.empty()) return kMsiRunFailed;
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
