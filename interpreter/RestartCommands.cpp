// Restarting Windows and telling the shell about changed file types:
// "Reboot Computer", "Reboot and Resume", "Reboot and Login" and "Refresh
// Shell". The restart commands end the run through its normal exit.
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/Shutdown.h"
#include "engine/platform/SystemError.h"
#include "interpreter/CommandTable.h"
#include "interpreter/RunEnvironment.h"
#include "workers/MsiSecrets.h"
#include "workers/NativeOperations.h"

#include <shlobj.h>

namespace kf {

namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
constexpr const wchar_t* kRunOnceKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\";

// The setup as it must start again: the self-extractor when the run came
// from one, else this executable, quoted (a path with blanks would
// otherwise start the first program its words name), then the run's command
// line.
std::wstring ResumeCommand(const TScriptRun& run) {
    std::wstring command = L"\"" + (run.SfxValue.empty() ? ExecutablePath() : run.SfxValue) + L"\"";
    if (!run.CommandLineTail.empty()) command += L" " + run.CommandLineTail;
    return command;
}

// The command line as the trace may show it: a password given on it as
// NAME=VALUE stays out of the trace file.
std::wstring MaskedSecrets(const std::wstring& commandLine) {
    std::vector<std::wstring> variables;
    GlobalVariables().ListPairs(variables);
    return TMsiSecrets(variables, L"").MaskedArguments(commandLine);
}

// Written before the restart is asked for: a run that cannot be resumed is
// not restarted.
void RecordResume(const TScriptRun& run, const wchar_t* key) {
    const std::wstring& code = Engine().Script.ProductCode;
    const std::wstring name = code.size() >= 9 ? code.substr(1, 8) : code;
    HKEY root = IsTrueText(GetScriptVariable(L"ALLUSERS")) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::wstring data = ResumeCommand(run);
    DWORD status = 0;
    if (!WriteRegistryText(root, key, name, data, status))
        throw EEngineError(L"The setup could not be registered to run after the restart: " + SystemErrorText(status));
    AppendLogLine(L"        Resume after restart: " + MaskedSecrets(data));
}

// A refused restart is a failure of the run, never a quiet success.
void RequestRestart(TScriptRun& run) {
    if (!ExitWindowsPrivileged(EWX_REBOOT)) {
        const DWORD error = GetLastError();
        throw EEngineError(L"Windows could not be restarted: " + SystemErrorText(error));
    }
    run.LeaveLoop = true;
}

void RebootComputer(TScriptRun& run) { RequestRestart(run); }

void RebootAndResume(TScriptRun& run) {
    RecordResume(run, kRunOnceKey);
    RequestRestart(run);
}

void RebootAndLogin(TScriptRun& run) {
    RecordResume(run, kRunKey);
    RequestRestart(run);
}

// The shell has now heard of every file type written so far.
void RefreshShell(TScriptRun&) {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    FileTypesChanged = false;
}

constexpr TCommandEntry kRestartCommands[] = {
    {L"Refresh Shell", RefreshShell},
    {L"Reboot Computer", RebootComputer},
    {L"Reboot and Resume", RebootAndResume},
    {L"Reboot and Login", RebootAndLogin},
};

}  // namespace

std::span<const TCommandEntry> RestartCommands() { return kRestartCommands; }

}  // namespace kf
