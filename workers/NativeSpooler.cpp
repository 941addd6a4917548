#include "workers/NativeSpooler.h"

#include "engine/core/MessageTable.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/MainThreadCalls.h"
#include "engine/platform/MessageBoxSeam.h"
#include "engine/platform/ThreadProgress.h"
#include "workers/NativeQueue.h"
#include "workers/NativeThread.h"
#include "workers/ShortcutPostProcessing.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWait.h"
#include "workers/WorkerWatchdogs.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace kf {

namespace {

constexpr std::wstring_view kSpoolerContext = L"Native Spooler";

bool Cancelled() { return IsTrueText(GetScriptVariable(L"VRYN_IsCancelled")); }

void ShowCancelled() {
    SetProgressMode(true, true, false);
    ShowMessageBox(ApplicationWindow(), MessageText(kMsgSetupCancelled), GetWizardTitle(), MB_OK | MB_ICONERROR);
    SetProgressMode(false, false, false);
}

// The abort convention after a cancelled run: false ends the script.
bool AfterCancel(std::wstring_view operation) {
    if (!IsTrueText(GetScriptVariable(L"ABORTEDONERROR")) && operation != L"ROLLBACK" && !IsSilent()) ShowCancelled();
    if (IsTrueText(GetScriptVariable(L"ABORTONERROR"))) return false;
    SetScriptVariable(L"ABORTEDONERROR", L"TRUE", L"Cancel at Native Engine Time");
    return true;
}

// The engine's run marked busy, and for a rollback the user's cancel
// suspended (a rollback runs even after the user cancelled); both are put
// back however the run ends, also when its thread cannot start.
class TSpoolerRunScope {
public:
    explicit TSpoolerRunScope(std::wstring_view operation)
        : suspendedCancel_(operation == L"ROLLBACK" && Cancelled()) {
        if (suspendedCancel_) SetScriptVariable(L"VRYN_IsCancelled", L"FALSE", kSpoolerContext);
        WorkerBusy = true;
    }
    ~TSpoolerRunScope() {
        WorkerBusy = false;
        try {
            if (suspendedCancel_) SetScriptVariable(L"VRYN_IsCancelled", L"TRUE", kSpoolerContext);
        } catch (...) {
            // A destructor must not throw; the run's own error, if any, says more.
        }
    }
    TSpoolerRunScope(const TSpoolerRunScope&) = delete;
    TSpoolerRunScope& operator=(const TSpoolerRunScope&) = delete;

private:
    bool suspendedCancel_;
};

bool RunNow(std::wstring_view operation, const ListSet& lists, const TTextList* keys, int lineIndex) {
    TSpoolerRunScope scope(operation);
    std::wstring arguments = keys ? BuildNativeArguments(operation, lists, *keys, lineIndex) : L"";
    NativeWorker.Start(std::make_shared<TNativeThread>(NativeWorker, std::wstring(operation), arguments, lists, keys,
                                                       lineIndex));
    WaitForWorker(NativeWorker, WorkerWatchdogs().spoolTimer);
    return !Cancelled() || AfterCancel(operation);
}

}  // namespace

bool RunNativeSpooler(std::wstring_view operation, const ListSet& lists, const TTextList* keys, bool queue,
                      int lineIndex) {
    if (operation == L"PIN" || operation == L"UNPIN") {
        ApplyShortcutPostProcessing(operation == L"PIN" ? TPinChange::PinRun : TPinChange::UnpinInstalled);
        return true;
    }
    SetNativeErrorText(L"");
    if (queue && keys) {
        QueueNativeOperation(operation, lists, *keys, lineIndex);
        return true;
    }
    return RunNow(operation, lists, keys, lineIndex);
}

namespace {

std::atomic<bool> rollbackCalled{false};
std::atomic<bool> rollbackFailed{false};

}  // namespace

bool NativeRollbackCalled() { return rollbackCalled.load(); }

bool NativeRollbackFailed() { return rollbackFailed.load(); }

void ResetNativeRollbackCalled() {
    rollbackCalled.store(false);
    rollbackFailed.store(false);
}

void RunNativeRollback() {
    rollbackCalled.store(true);
    if (!IsNativeEngine() || !IsNativeRollbackEnabled()) return;
    RunNativeSpooler(L"ROLLBACK", {}, nullptr, false, 0);
    if (NativeResult == -1) rollbackFailed.store(true);
}

}  // namespace kf
