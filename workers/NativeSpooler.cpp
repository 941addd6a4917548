#include "workers/NativeSpooler.h"

#include "engine/MainThreadCalls.h"
#include "engine/MessageBoxSeam.h"
#include "engine/MessageTable.h"
#include "engine/NativeSettings.h"
#include "engine/ScriptVariables.h"
#include "engine/ThreadProgress.h"
#include "workers/NativeQueue.h"
#include "workers/NativeThread.h"
#include "workers/ShortcutPostProcessing.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWait.h"
#include "workers/WorkerWatchdogs.h"

#include <windows.h>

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

bool RunNow(std::wstring_view operation, const ListSet& lists, const TTextList* keys, int lineIndex) {
    // A rollback runs even after the user cancelled: the cancel is suspended around it.
    bool suspendedCancel = operation == L"ROLLBACK" && Cancelled();
    if (suspendedCancel) SetScriptVariable(L"VRYN_IsCancelled", L"FALSE", kSpoolerContext);
    WorkerBusy = true;
    std::wstring arguments = keys ? BuildNativeArguments(operation, lists, *keys, lineIndex) : L"";
    NativeWorker.Start(std::make_shared<TNativeThread>(NativeWorker, std::wstring(operation), arguments, lists, keys,
                                                       lineIndex));
    WaitForWorker(NativeWorker, WorkerWatchdogs().spoolTimer);
    bool result = !Cancelled() || AfterCancel(operation);
    if (suspendedCancel) SetScriptVariable(L"VRYN_IsCancelled", L"TRUE", kSpoolerContext);
    WorkerBusy = false;
    return result;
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

void RunNativeRollback() {
    if (IsNativeEngine() && IsNativeRollbackEnabled()) RunNativeSpooler(L"ROLLBACK", {}, nullptr, false, 0);
}

}  // namespace kf
