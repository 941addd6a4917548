#include "engine/platform/ThreadProgress.h"

#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/MainThreadCalls.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/Taskbar.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace kf {

namespace {

// What SetProgressMode and SetTaskbarOverlayIcon remember between calls;
// the Windows Installer worker calls SetProgressMode too.
struct TTaskbarMemory {
    std::mutex lock;
    std::wstring savedMode;
    bool modeSaved = false;
    bool lastSuspend = false;
    bool lastIsError = false;
    bool lastShow = false;
};

TTaskbarMemory& Memory() {
    static TTaskbarMemory memory;
    return memory;
}

// The bookkeeping variables go to the store directly: no context, no
// command-line protection.
std::wstring Stored(std::wstring_view name) { return GlobalVariables().GetItem(name); }
void Store(std::wstring_view name, std::wstring_view value) { GlobalVariables().SetItem(name, value); }

int64_t StoredNumber(std::wstring_view name) {
    std::wstring text = Stored(name);
    long long value = 0;
    if (!TryTextToInt(text, value)) throw EConvertError(L"'" + text + L"' is not a valid integer value");
    return value;
}

int64_t Percentage(int64_t position, int64_t maximum, int64_t minimum) {
    if (maximum == 100) return std::clamp<int64_t>(position, 0, 100);
    if (maximum == minimum) return 100;  // a range of one point is complete
    // The minimum is not taken off the position; a long double keeps the
    // product of a large position exact enough and free of overflow.
    long double percent = static_cast<long double>(position) * 100 / (maximum - minimum);
    return static_cast<int64_t>(std::clamp<long double>(percent, 0, 100));
}

TTaskbarProgress TaskbarStateOf(const std::wstring& mode) {
    if (mode == L"MARQUEE") return TTaskbarProgress::Indeterminate;
    if (mode == L"ERROR") return TTaskbarProgress::Error;
    if (mode == L"PAUSE") return TTaskbarProgress::Paused;
    return TTaskbarProgress::Normal;
}

void ApplyProgressMode(TTaskbarMemory& memory, bool suspend, bool isError) {
    if (suspend) {
        if (!memory.modeSaved) memory.savedMode = Stored(L"PROGRESSMODE");
        memory.modeSaved = true;
        Store(L"PROGRESSMODE", isError ? L"ERROR" : L"PAUSE");
    } else if (memory.modeSaved) {
        // Only a saved mode comes back: a restoration without a suspension
        // would otherwise bring back a stale one.
        Store(L"PROGRESSMODE", memory.savedMode);
        memory.modeSaved = false;
    }
    TaskbarButton().SetProgressState(TaskbarStateOf(Stored(L"PROGRESSMODE")));
}

// Timer messages are the only ones a silent wait dispatches: the watchdogs
// that give up a stalled worker after a cancel tick by them.
bool DispatchTimerMessages() {
    bool any = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        DispatchMessageW(&message);
        any = true;
    }
    return any;
}

}  // namespace

void ReportThreadProgress(std::wstring_view text, int64_t position, int64_t maximum, int64_t minimum) {
    Store(L"VRYN_LastDelegateTick", std::to_wstring(GetTickCount()));
    std::wstring reported(text);
    if (text == kProgressFromVariables) {
        reported = Stored(L"VRYN_thProgressText");
        position = StoredNumber(L"VRYN_thProgress");
        maximum = StoredNumber(L"VRYN_thMax");
        minimum = StoredNumber(L"VRYN_thMin");
    }
    if (position != kProgressKeepNumbers) {
        if (minimum <= maximum) position = std::clamp(position, minimum, maximum);
        Store(L"VRYN_thMax", IntToText(maximum));
        Store(L"VRYN_thMin", IntToText(minimum));
        Store(L"VRYN_thProgress", IntToText(position));
        Store(L"PROGRESS", IntToText(Percentage(position, maximum, minimum)));
    }
    if (text != kProgressKeepText) {
        Store(L"VRYN_thProgressText", reported);
        Store(L"PROGRESSTEXT", reported);
    }
}

bool WaitServingWorkers(HANDLE thread, DWORD timeout, bool timers) {
    HANDLE handles[] = {thread, MainThreadCallsPending()};
    const ULONGLONG deadline = GetTickCount64() + timeout;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = timeout == INFINITE ? INFINITE : now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        DWORD woken = MsgWaitForMultipleObjectsEx(2, handles, left, QS_SENDMESSAGE | (timers ? QS_TIMER : 0),
                                                  MWMO_INPUTAVAILABLE);
        if (woken == WAIT_TIMEOUT) return false;
        if (woken != WAIT_OBJECT_0 + 1 && woken != WAIT_OBJECT_0 + 2) return true;  // ended, or not to be waited for
        if (RunPendingMainThreadCalls() || (timers && DispatchTimerMessages())) return false;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void WaitThreadPumping(HANDLE thread) {
    if (IsSilent()) {
        if (thread) WaitServingWorkers(thread, INFINITE, true);
        return;
    }
    if (ProcessOneMessage() || RunPendingMainThreadCalls()) return;
    HANDLE handles[] = {MainThreadCallsPending(), thread};
    MsgWaitForMultipleObjectsEx(thread ? 2 : 1, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void SetProgressMode(bool suspend, bool isError, bool reapply) {
    TTaskbarMemory& memory = Memory();
    std::lock_guard guard(memory.lock);
    if (!TaskbarButton().Available()) return;
    if (reapply) {
        suspend = memory.lastSuspend;
        isError = memory.lastIsError;
    } else {
        memory.lastSuspend = suspend;
        memory.lastIsError = isError;
    }
    try {
        ApplyProgressMode(memory, suspend, isError);
    } catch (const std::exception&) {
        // The taskbar only mirrors the state; a failure must not stop a prompt.
    }
}

void SetTaskbarOverlayIcon(bool show, bool reapply) {
    TTaskbarMemory& memory = Memory();
    std::lock_guard guard(memory.lock);
    if (!TaskbarButton().Available()) return;
    if (reapply) show = memory.lastShow;
    else memory.lastShow = show;
    try {
        TaskbarButton().SetOverlayIcon(show, show ? Stored(L"TITLE") : std::wstring());
    } catch (const std::exception&) {
        // As for the progress state: failures change nothing and report nothing.
    }
}

}  // namespace kf
