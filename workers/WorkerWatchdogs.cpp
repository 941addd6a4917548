#include "workers/WorkerWatchdogs.h"

#include <memory>

namespace kf {

namespace {

std::unique_ptr<TWorkerWatchdogs> watchdogs;

}  // namespace

TWorkerWatchdogs& WorkerWatchdogs() {
    if (!watchdogs) watchdogs = std::make_unique<TWorkerWatchdogs>();
    return *watchdogs;
}

void FreeWorkerWatchdogs() { watchdogs.reset(); }

}  // namespace kf
