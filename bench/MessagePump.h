#pragma once
// The messages waiting on this thread dispatched, painting among them; for
// the benchmarks that drive a shown viewer.
#include <windows.h>

namespace kf::bench {

inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace kf::bench
