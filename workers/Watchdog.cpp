#include "workers/Watchdog.h"

#include <string>

#include "engine/core/ScriptVariables.h"
#include "engine/core/VariableManager.h"
#include "workers/WorkerThread.h"

namespace kf {

TWatchdog::TWatchdog(TWorkerSlot& slot, TWatchdogKind kind)
    : slot_(slot), kind_(kind), timer_(kDefaultInterval, [this] { Tick(); }) {}

void TWatchdog::SetInterval(UINT interval) {
    interval_ = interval;
    timer_.SetInterval(interval);
}

void TWatchdog::Tick() {
    timer_.SetEnabled(false);
    if (kind_ == TWatchdogKind::Rearming && WorkerReportedSinceLastCheck()) timer_.SetEnabled(true);
    else slot_.EndStalledWorker();
}

// Compared as texts; a report landing between the two reads only delays
// the end by one interval.
bool TWatchdog::WorkerReportedSinceLastCheck() {
    TVariableManager& store = GlobalVariables();
    std::wstring lastActive = store.GetItem(L"VRYN_LastActiveTick");
    std::wstring lastDelegate = store.GetItem(L"VRYN_LastDelegateTick");
    if (lastActive == lastDelegate) return false;
    store.SetItem(L"VRYN_LastActiveTick", lastDelegate);
    return true;
}

}  // namespace kf
