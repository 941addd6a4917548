#include "interpreter/CommandWait.h"

#include "engine/core/MessageTable.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/ThreadProgress.h"
#include "interpreter/CommandParams.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/RunEnd.h"
#include "workers/NativeSpooler.h"
#include "workers/WorkerWait.h"

namespace kf {

namespace {

bool CancelRequested() { return IsTrueText(GetScriptVariable(L"VRYN_IsCancelled")); }

// Keeps the shown values and stamps the tick of the last report.
void ReportShownProgress() {
    ReportThreadProgress(GetScriptVariable(L"PROGRESSTEXT"), TextToNumber(GetScriptVariable(L"PROGRESS")), 100, 0);
}

}  // namespace

bool WaitForCommandWorker(TWorkerSlot& slot, TWatchdog& watchdog, std::shared_ptr<TWorkerThread> worker) {
    WorkerBusy.store(true);
    slot.Start(std::move(worker));
    if (watchdog.Kind() == TWatchdogKind::KillAtOnce) return WaitForWorker(slot, watchdog, ReportShownProgress);
    return WaitForWorker(slot, watchdog);
}

bool AbortCancelledCommand(TScriptRun& run, std::wstring_view cancelContext) {
    if (!CancelRequested()) return true;
    if (!IsTrueText(GetScriptVariable(L"ABORTEDONERROR")) && !IsSilent()) {
        SetProgressMode(true, true, false);
        InterpreterServices().Host->ShowMessageBox(run.ModelessPageWindow, MessageText(kMsgSetupCancelled),
                                                   GetWizardTitle(), MB_ICONERROR | MB_OK);
        SetProgressMode(false, false, false);
    }
    if (IsTrueText(GetScriptVariable(L"ABORTONERROR"))) {
        RunNativeRollback();
        run.LeaveLoop = true;
        return false;
    }
    OverrideScriptVariable(L"ABORTEDONERROR", L"TRUE", cancelContext);
    return true;
}

// Nothing of a run's usual end may follow: neither a rollback nor the
// pages' release, and not the process's own exit either, which takes the
// loader's lock and runs every library's detach code, any of which may wait
// for good on a lock the stalled thread holds. The host ends the process
// from outside all of that (TerminateProcess). The trace line takes only
// the trace's own lock, which no worker keeps.
void EndRunOnStalledWorker() {
    AppendLogError(L"A worker did not stop after the cancel and was abandoned; the setup ends");
    InterpreterServices().Host->EndProcess(kRuntimeErrorExitCode);
}

bool EndCommandWait(TScriptRun& run, std::wstring_view cancelContext) {
    bool goOn = AbortCancelledCommand(run, cancelContext);
    WorkerBusy.store(false);
    return goOn;
}

}  // namespace kf
