#pragma once
// A long load on the GUI thread keeps its windows alive: now and then the
// thread's windows repaint and messages sent from other threads are
// answered. Input, timers and posted messages (a close, a release, a quit)
// stay queued until the load ends, so nothing the user does reaches a
// half-built document and no window goes away under the load.
#include <windows.h>

namespace kf {

class TBusyPump {
public:
    // Answers what waits when the last step is Interval or longer ago.
    void Step();

    static constexpr DWORD kInterval = 50;  // milliseconds
    // Paint messages handled in one step at most: a window that never
    // validates itself cannot hold the load.
    static constexpr int kMaxMessages = 64;

private:
    DWORD last_ = GetTickCount();
};

}  // namespace kf
