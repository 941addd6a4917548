// Restarting Windows and telling the shell about changed file types:
// "Reboot Computer", "Reboot and Resume", "Reboot and Login" and "Refresh
// Shell". The restart commands end the run through its normal exit.
#include "engine/core/EngineError.h"
#include "engine/platform/Shutdown.h"
#include "engine/platform/SystemError.h"
#include "interpreter/CommandTable.h"
#include "interpreter/ResumeEntry.h"
#include "workers/NativeOperations.h"

#include <shlobj.h>


namespace kf {

namespace {

// A refused restart is a failure of the run, never a quiet success; the
// entry that would have resumed it goes.
void RequestRestart(TScriptRun& run) {
    if (const DWORD error = ExitWindowsPrivileged(EWX_REBOOT)) {
        ResumeEntry().Withdraw();
        throw EEngineError(L"Windows could not be restarted: " + SystemErrorText(error));
    }
    ResumeEntry().RestartAccepted();
    run.LeaveLoop = true;
}

void RebootComputer(TScriptRun& run) { RequestRestart(run); }

void RebootAndResume(TScriptRun& run) {
    ResumeEntry().Register(run, kResumeOnceKey);
    RequestRestart(run);
}

void RebootAndLogin(TScriptRun& run) {
    ResumeEntry().Register(run, kResumeAtEveryLogOnKey);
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
