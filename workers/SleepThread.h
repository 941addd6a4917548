#pragma once
// The worker of the "Sleep" command: it waits the given time and holds
// nothing. A cancel ends the wait at once; should the worker not end, its
// watchdog abandons it.
#include <cstdint>

#include "workers/WorkerThread.h"

namespace kf {

// Input, set by the command before it starts the worker.
extern int32_t SleepMilliseconds;

class TSleep : public TWorkerThread {
public:
    TSleep();

protected:
    void Execute() override;
    bool OnlyWaits() const override { return true; }

private:
    int32_t milliseconds_;
};

}  // namespace kf
