#include "interpreter/CommandWait.h"

#include "engine/core/MessageTable.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/records/UndoRecordPlace.h"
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

// How long the end waits for its last writes; on a working disk they take
// milliseconds.
constexpr DWORD kLastWritesBoundMs = 10000;

// The undo record of what the run changed so far, until now only in
// memory, then the trace line; the line is dropped when a worker is inside
// a trace write (one to a server that stopped answering may never end).
DWORD WINAPI WriteLastRecords(void* line) {
    try {
        UndoRecordPlace().Append();
    } catch (...) {
        // The line below still says the run ended.
    }
    TryAppendLogError(static_cast<const wchar_t*>(line));
    return 0;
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
// from outside all of that (TerminateProcess). The last writes run on a
// thread of their own, waited for a bounded time: whatever they need that
// the stalled worker holds (the trace, the loader's lock a new thread
// takes, a file system that stopped answering) cannot keep the run from
// ending.
void EndRunOnStalledWorker(bool afterCancel) {
    const wchar_t* line = afterCancel ? L"A worker did not stop after the cancel and was abandoned; the setup ends"
                                      : L"A worker gave up a call that did not return when asked to stop; the setup ends";
    if (HANDLE writer = CreateThread(nullptr, 0, WriteLastRecords, const_cast<wchar_t*>(line), 0, nullptr)) {
        WaitForSingleObject(writer, kLastWritesBoundMs);
        CloseHandle(writer);
    }
    InterpreterServices().Host->EndProcess(kRuntimeErrorExitCode);
}

bool EndCommandWait(TScriptRun& run, std::wstring_view cancelContext) {
    bool goOn = AbortCancelledCommand(run, cancelContext);
    WorkerBusy.store(false);
    return goOn;
}

}  // namespace kf
