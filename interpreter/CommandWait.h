#pragma once
// How a blocking command waits for its worker while the wizard stays alive,
// and what follows when the user cancelled during the wait.
#include "interpreter/ScriptRun.h"
#include "workers/Watchdog.h"
#include "workers/WorkerThread.h"

#include <memory>
#include <string_view>

namespace kf {

// Sets the worker-busy flag (the caller clears it), starts Worker in Slot
// and waits until it finished. While a cancel stands the worker is asked to
// stop and Watchdog armed. A kill-at-once wait reports the shown progress
// ("PROGRESSTEXT", "PROGRESS") again on every pass; a "PROGRESS" that is no
// integer raises. True when a cancel was seen during the wait.
bool WaitForCommandWorker(TWorkerSlot& slot, TWatchdog& watchdog, std::shared_ptr<TWorkerThread> worker);

// The stalled-worker end of a run (see SetStalledWorkerEnd): the pending
// undo record written to its log set and an error line in the trace, as
// far as they can be within a bound, then the process ends with 11.
void EndRunOnStalledWorker(bool afterCancel);

// After the wait: nothing unless the user cancelled. Then, unless silent or
// already reported, the "Setup cancelled" box; with "ABORTONERROR" true the
// native rollback runs and the run ends (LeaveLoop set, the result is false:
// the handler stops here),
// otherwise "ABORTEDONERROR" becomes "TRUE" under CancelContext.
bool AbortCancelledCommand(TScriptRun& run, std::wstring_view cancelContext);

// The end of every blocking command's wait, in its fixed order: the cancel
// handled (AbortCancelledCommand), then the worker-busy flag cleared. False
// when the run ends here.
bool EndCommandWait(TScriptRun& run, std::wstring_view cancelContext);

}  // namespace kf
