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

}  // namespace kf::test
