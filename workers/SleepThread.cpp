#include "workers/SleepThread.h"

#include <windows.h>

#include "workers/WorkerSlots.h"

namespace kf {

int32_t SleepMilliseconds = 0;

TSleep::TSleep() : TWorkerThread(SleepWorker), milliseconds_(SleepMilliseconds) {}

void TSleep::Execute() {
    if (milliseconds_ > 0) WaitTerminated(static_cast<DWORD>(milliseconds_));
}

}  // namespace kf
