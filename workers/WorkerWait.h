#pragma once
// The creator's side of the worker-thread convention: the wait on the main
// thread that keeps the wizard alive and turns a cancel into a watchdog.
#include <functional>

namespace kf {

struct TWorkerSlot;
class TWatchdog;

// Waits until Slot's worker finished, one wait step (WaitThreadPumping) at a
// time. EachPass runs before every step (the kill-at-once waits re-report the
// shown progress there). On every pass on which "VRYN_IsCancelled" reads true
// it asks the worker to terminate and enables Watchdog; arming a re-arming
// one copies "VRYN_LastDelegateTick" into "VRYN_LastActiveTick" first, so
// that its tick spares a worker that reported during the last interval.
// Disables Watchdog at the end. When the watchdog gave up a worker that does
// more than wait, or the worker left a call it gave up running, the
// stalled-worker end runs before the wait returns. True
// when a cancel was seen.
bool WaitForWorker(TWorkerSlot& slot, TWatchdog& watchdog, const std::function<void()>& eachPass = {});

// What ends the setup once a wait gave up a worker that may hold a lock of
// the process, or a worker left a call running that it gave up
// (AfterCancel: the user's cancel came first): the run sets it before its
// first worker starts, and it does not return (a test's may). Without one
// the wait just returns. Gives the former one.
using TStalledWorkerEnd = void (*)(bool afterCancel);
TStalledWorkerEnd SetStalledWorkerEnd(TStalledWorkerEnd end);

}  // namespace kf
