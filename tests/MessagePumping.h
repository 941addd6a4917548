#pragma once
// Handles the test thread's window messages for a while, so that timers,
// posted messages and other threads' calls reach their windows.
#include <windows.h>

namespace kf::test {

inline void PumpMessagesFor(DWORD milliseconds)
{
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < milliseconds; Sleep(5)) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

// Dispatches the messages already waiting, without waiting for more.
inline void DispatchPendingMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// How long a test waits for something that must happen: only a fault takes
// this long, however loaded the machine is.
constexpr DWORD kFaultBoundMs = 30000;

// How often a wait looks again at what other threads change.
constexpr DWORD kPumpPeriodMs = 10;

// Handles messages as they arrive until Done holds; false when the bound
// passed first. Done is asked after every batch of messages and at least
// every PeriodMs, for what other threads change. Only the messages of
// Queues are handled: without QS_PAINT no window paints, so that Done sees
// what a window was asked to paint again.
template <typename Done>
bool PumpMessagesUntil(Done done, DWORD boundMs = kFaultBoundMs, DWORD periodMs = kPumpPeriodMs,
                       UINT queues = QS_ALLINPUT)
{
    const UINT only = queues == QS_ALLINPUT ? 0 : queues << 16;  // as PM_QS_ flags; none is all
    for (ULONGLONG start = GetTickCount64(); !done();) {
        if (GetTickCount64() - start >= boundMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, periodMs, queues);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | only)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

}  // namespace kf::test
