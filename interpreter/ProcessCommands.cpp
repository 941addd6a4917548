// Processes: "Sleep". The program launches are a family of their own
// (LaunchCommands): they may change the system, a sleep does not.
#include "engine/core/MessageTable.h"
#include "engine/core/Text.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/CommandWait.h"
#include "workers/SleepThread.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

#include <algorithm>
#include <climits>

namespace kf {

namespace {

// A negative time sleeps not at all: no text can make the run hang.
void Sleep(TScriptRun& run) {
    SleepMilliseconds = static_cast<int32_t>(std::clamp(ParamNumber(run, 1), 0LL, static_cast<long long>(INT32_MAX)));
    WaitForCommandWorker(SleepWorker, WorkerWatchdogs().sTimer, std::make_shared<TSleep>());
    EndCommandWait(run, L"Cancel at Run-Program Time");
}

constexpr TCommandEntry kProcessCommands[] = {
    {L"Sleep", Sleep},
};

}  // namespace

std::span<const TCommandEntry> ProcessCommands() { return kProcessCommands; }

}  // namespace kf
