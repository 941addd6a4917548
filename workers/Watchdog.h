#pragma once
// A watchdog timer of the hidden service form. While a cancel stands, the
// waiting code enables it on every pass of its wait loop; at a tick it gives
// up the worker that is no longer alive (TWorkerSlot::EndStalledWorker) and
// sets the worker's finished flag, which ends the wait. Without a cancel it
// is never enabled.
#include <windows.h>

#include "workers/ServiceTimer.h"

namespace kf {

struct TWorkerSlot;

enum class TWatchdogKind {
    // For workers that report progress: a report since the last check
    // (the tick variables differ) spares the worker for another interval.
    Rearming,
    // For workers that do not report: gives the worker up at the first tick.
    KillAtOnce,
};

class TWatchdog {
public:
    static constexpr UINT kDefaultInterval = 5000;

    TWatchdog(TWorkerSlot& slot, TWatchdogKind kind);

    bool Enabled() const { return timer_.Enabled(); }
    void SetEnabled(bool enabled) { timer_.SetEnabled(enabled); }
    TWatchdogKind Kind() const { return kind_; }
    UINT Interval() const { return interval_; }
    void SetInterval(UINT interval);

private:
    void Tick();
    bool WorkerReportedSinceLastCheck();

    TWorkerSlot& slot_;
    TWatchdogKind kind_;
    UINT interval_ = kDefaultInterval;
    TServiceTimer timer_;
};

}  // namespace kf
