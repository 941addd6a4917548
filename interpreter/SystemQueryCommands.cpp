// Questions about the machine a script runs on: "Get OS or SP Level", "Get
// System Settings", whether a product is installed ("Is Native Setup
// Installed", "Is MSI Setup Installed"), whether a program runs ("Check
// Process"), a service's state ("Check Service") and the machine's identifier ("Generate System ID").
#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/HardwareId.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Processes.h"
#include "engine/platform/SystemSettings.h"
#include "engine/records/NativeLog.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "services/IisAdmin.h"
#include "services/admin/ServiceControl.h"

namespace kf {

namespace {

// The version queries read the registry in the setup's view, with file
// redirection off; both are switched back when the command ends, so later
// commands of a 32-bit product keep to its view.
class TSystemQueryFrame {
    TRedirectionOffFrame redirectionOff_;
    TRegistryViewFrame view_;
};

void GetOsOrSpLevel(TScriptRun& run) {
    TSystemQueryFrame frame;
    std::wstring answer = ParamFlag(run, 2) ? GetOsLevel() : IntToText(GetWindowsVersion().servicePack);
    SetCommandResult(run, VariableName(Param(run, 1)), answer);
}

constexpr int kIisAnonymousSetting = 59;

// The anonymous web account of the host that "IISHOST" names; empty when
// it cannot be asked.
std::wstring IisAnonymousAnswer() {
    try {
        SetIisServerName(GetScriptVariable(L"IISHOST"));
        return GetWebAnonymousUser();
    } catch (const EEngineError&) {
        return {};
    }
}

// A setting number that is no number raises; one outside 0 to 126 answers "ERROR".
void GetSystemSettings(TScriptRun& run) {
    TSystemQueryFrame frame;
    long long number = ParamNumber(run, 2);
    std::wstring targetDir = ExpandScriptPath(ExpandScriptVariables(L"$TARGETDIR$"));
    int setting = number < 0 || number >= kSystemSettingCount ? -1 : static_cast<int>(number);
    SetCommandResult(run, VariableName(Param(run, 1)),
                     setting == kIisAnonymousSetting ? IisAnonymousAnswer() : SystemSettingAnswer(setting, targetDir));
}

void WriteProductState(TScriptRun& run, int state, std::wstring_view context) {
    SetScriptVariable(UpperCase(VariableName(Param(run, 2))), BoolToText(state == kProductInstalled), context);
}

void IsNativeSetupInstalled(TScriptRun& run) {
    WriteProductState(run, QueryNativeProductState(ParamPath(run, 1)), L"NativeQueryProductState");
}

void IsMsiSetupInstalled(TScriptRun& run) {
    WriteProductState(run, QueryMsiProductState(ParamPath(run, 1)), L"MsiQueryProductState");
}

// Parameter 1 names the program's file (a path counts by its file name).
void CheckProcess(TScriptRun& run) {
    std::wstring program = ExtractFileName(ParamPath(run, 1));
    SetCommandResult(run, VariableName(Param(run, 2)), BoolToText(!program.empty() && IsProcessRunning(program)));
}

// Parameter 1 names the service, 2 the computer (empty: this one); the
// result is the state's word, "ERROR" when it cannot be asked.
void CheckService(TScriptRun& run) {
    int state = QueryServiceState(ParamText(run, 2), ParamText(run, 1));
    SetCommandResult(run, VariableName(Param(run, 3)), ServiceStateWord(state));
}

// Parameters 2 to 5 choose the base board, the operating system, the BIOS
// and the processor; a WMI failure gives the empty text.
void GenerateSystemId(TScriptRun& run) {
    std::wstring id;
    try {
        THardwareId hardware(ParamFlag(run, 2), ParamFlag(run, 5), ParamFlag(run, 4), ParamFlag(run, 3));
        id = hardware.GetIdHash();
    } catch (const std::exception&) {
        id.clear();
    }
    SetScriptVariable(UpperCase(VariableName(Param(run, 1))), id, ActionContext(run));
}

constexpr TCommandEntry kSystemQueryCommands[] = {
    {L"Check Process", CheckProcess},
    {L"Check Service", CheckService},
    {L"Is MSI Setup Installed", IsMsiSetupInstalled},
    {L"Is Native Setup Installed", IsNativeSetupInstalled},
    {L"Generate System ID", GenerateSystemId},
    {L"Get OS or SP Level", GetOsOrSpLevel},
    {L"Get System Settings", GetSystemSettings},
};

}  // namespace

std::span<const TCommandEntry> SystemQueryCommands() { return kSystemQueryCommands; }

}  // namespace kf
