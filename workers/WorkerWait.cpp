#include "workers/WorkerWait.h"

#include "engine/core/ScriptVariables.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/MainThreadCalls.h"
#include "engine/platform/ThreadProgress.h"
#include "workers/Watchdog.h"
#include "workers/WorkerThread.h"

#include <utility>

namespace kf {

namespace {

TStalledWorkerEnd stalledWorkerEnd = nullptr;

// The tick is taken as the starting point only when the watchdog is armed:
// taking it again on every pass would let a pass that happens just before a
// tick condemn a worker that reported moments earlier.
void HandOverToWatchdog(TWorkerSlot& slot, TWatchdog& watchdog) {
    if (watchdog.Kind() == TWatchdogKind::Rearming && !watchdog.Enabled()) {
        TVariableManager& store = GlobalVariables();
        store.SetItem(L"VRYN_LastActiveTick", store.GetItem(L"VRYN_LastDelegateTick"));
    }
    if (slot.Thread) slot.Thread->Terminate();
    watchdog.SetEnabled(true);
}

// A thread that is gone without having set its flag (its completion could
// not be handed to the main thread) would otherwise be waited for forever.
void FinishIfThreadIsGone(TWorkerSlot& slot) {
    HANDLE thread = slot.Thread ? slot.Thread->Handle() : nullptr;
    if (slot.Finished || (thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT)) return;
    RunPendingMainThreadCalls();
    slot.Finished = true;
}

}  // namespace

bool WaitForWorker(TWorkerSlot& slot, TWatchdog& watchdog, const std::function<void()>& eachPass) {
    bool cancelSeen = false;
    while (!slot.Finished) {
        // Looked at before the step: a cancel that stood before the worker
        // started must arm the watchdog even when no message ever arrives.
        if (IsTrueText(GlobalVariables().GetItem(L"VRYN_IsCancelled"))) {
            cancelSeen = true;
            HandOverToWatchdog(slot, watchdog);
        }
        if (eachPass) eachPass();
        WaitThreadPumping(slot.Thread ? slot.Thread->Handle() : nullptr);
        FinishIfThreadIsGone(slot);
    }
    watchdog.SetEnabled(false);
    if (slot.AbandonedMidWork && stalledWorkerEnd) stalledWorkerEnd(cancelSeen);
    return cancelSeen;
}

TStalledWorkerEnd SetStalledWorkerEnd(TStalledWorkerEnd end) { return std::exchange(stalledWorkerEnd, end); }

}  // namespace kf
