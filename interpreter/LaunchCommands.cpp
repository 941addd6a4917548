// Program launches: "Run Program", "Run Program As" and "Run Light Mode
// Setup" start the program on their workers; "Remote Run Program" asks WMI
// on the main thread.
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/CurrentFolder.h"
#include "engine/platform/SystemInfo.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/CommandWait.h"
#include "interpreter/LightModeSetup.h"
#include "workers/RemoteProcess.h"
#include "workers/RunAppThread.h"
#include "workers/RunAsThread.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

#include <memory>

namespace kf {

namespace {

// The exit code a kill-at-once command reports after a cancel.
constexpr int32_t kCancelledExitCode = -314;

// Starts a launch worker with its inputs set and waits; ExitCode is what the
// worker published in WorkerExitCode, or -314 after a cancel. False when the
// abort step ended the run.
bool LaunchAndWait(TScriptRun& run, TWorkerSlot& slot, TWatchdog& watchdog, std::shared_ptr<TWorkerThread> worker,
                   const int32_t& workerExitCode, std::wstring_view cancelContext, int32_t& exitCode) {
    bool cancelled = WaitForCommandWorker(slot, watchdog, std::move(worker));
    exitCode = cancelled ? kCancelledExitCode : workerExitCode;
    return EndCommandWait(run, cancelContext);
}

bool RunAppAndWait(TScriptRun& run, std::wstring_view cancelContext, int32_t& exitCode) {
    return LaunchAndWait(run, RunAppWorker, WorkerWatchdogs().traTimer, std::make_shared<TRunApp>(), RunAppExitCode,
                         cancelContext, exitCode);
}

void RunProgram(TScriptRun& run) {
    RunAppFile = ParamPath(run, 1);
    RunAppHidden = ParamFlag(run, 2);
    RunAppParameters = ParamPath(run, 3);
    RunAppWait = ParamFlag(run, 4);
    int32_t exitCode = -1;
    {
        TCurrentFolderFrame folder(ExtractFilePath(RunAppFile));
        if (!RunAppAndWait(run, L"Cancel at Run-Program Time", exitCode)) return;
    }
    SetCommandResult(run, Param(run, 5), IntToText(exitCode));
}

void RunProgramAs(TScriptRun& run) {
    RunAsFile = ParamPath(run, 1);
    RunAsFolder = ParamPath(run, 2);
    RunAsParameters = ParamPath(run, 3);
    RunAsShow = static_cast<int32_t>(ParamNumber(run, 4));
    RunAsUser = ParamPath(run, 5);
    RunAsPassword = ParamPath(run, 6);  // the worker takes it and wipes this copy
    RunAsDomain = ParamPath(run, 7);
    RunAsWait = ParamFlag(run, 9);
    RunAsEnvironment = ParamPath(run, 10);
    TCurrentFolderFrame folder(RunAsFolder);
    int32_t exitCode = -1;
    if (!LaunchAndWait(run, RunAsWorker, WorkerWatchdogs().traxTimer, std::make_shared<TRunAs>(), RunAsExitCode,
                       L"Cancel at Run-As Time", exitCode))
        return;
    SetCommandResult(run, Param(run, 8), IntToText(exitCode));
}

// The user's file is put back however the run goes on: at once when the
// setup has ended, else once it ends.
void RunLightModeSetup(TScriptRun& run) {
    const std::wstring file = ParamPath(run, 1);
    TLightModeSetup setup;
    if (!setup.Prepare(file)) return SetCommandResult(run, Param(run, 2), L"-1");
    RunAppFile = file;
    RunAppParameters = ParamPath(run, 3);
    RunAppHidden = false;
    RunAppWait = ParamFlag(run, 4);
    int32_t exitCode = -1;
    bool goOn = RunAppAndWait(run, L"Cancel at Light-Mode Time", exitCode);
    if (!setup.TryRestore()) RestoreWhenEnded(std::move(setup));
    if (goOn) SetCommandResult(run, Param(run, 2), IntToText(exitCode));
}

// The local computer by its full DNS name takes no credentials.
bool NamesLocalComputer(const std::wstring& computer) {
    return SameText(computer, GetLocalComputerName() + L"." + GetEnvironmentValue(L"USERDNSDOMAIN"));
}

void RemoteRunProgram(TScriptRun& run) {
    std::wstring user = ParamPath(run, 3);
    std::wstring password = ParamPath(run, 4);
    std::wstring computer = ParamPath(run, 5);
    if (computer.starts_with(L"\\\\")) computer.erase(0, 2);
    if (NamesLocalComputer(computer)) {
        user.clear();
        WipeText(password);
    }
    std::wstring commandLine = L"\"" + ParamPath(run, 1) + L"\" " + ParamPath(run, 2);
    std::wstring error = WmiCreateRemoteProcess(commandLine, computer, user, password);
    WipeText(password);
    SetScriptVariable(UpperCase(VariableName(Param(run, 6))), error, ActionContext(run));
}

constexpr TCommandEntry kLaunchCommands[] = {
    {L"Run Program", RunProgram},
    {L"Run Program As", RunProgramAs},
    {L"Run Light Mode Setup", RunLightModeSetup},
    {L"Remote Run Program", RemoteRunProgram},
};

}  // namespace

std::span<const TCommandEntry> LaunchCommands() { return kLaunchCommands; }

}  // namespace kf
