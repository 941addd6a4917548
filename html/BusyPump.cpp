#include "html/BusyPump.h"

namespace kf {

void TBusyPump::Step() {
    const DWORD now = GetTickCount();
    if (now - last_ < kInterval) return;
    last_ = now;
    // Sent messages are answered by any peek; the paint filter takes nothing else.
    MSG message;
    for (int i = 0; i < kMaxMessages && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT); ++i)
        DispatchMessageW(&message);
}

}  // namespace kf
