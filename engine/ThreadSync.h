#pragma once
// Calls that worker threads hand to the main thread, and the main thread's
// wait for a worker. A worker's Synchronize queues a call and blocks until
// the main thread has run it. The main thread runs queued calls while it
// waits for a worker (WaitThreadPumping), whenever its application window
// receives the null message (so any message loop serves them, a message
// box's too), and in CheckSynchronize.
#include <windows.h>

#include <functional>

namespace kf {

// The thread on which the process started.
bool IsMainThread();

// The application's hidden window, which workers wake with the null message.
// The main thread creates it on its first call; other threads get null
// until then.
HWND ApplicationWindow();

// Set while a blocking worker runs: the shown page then refreshes its
// progress controls once a second. Main thread only.
extern bool WorkerBusy;

// Runs Call on the main thread and returns once it has run; an exception it
// raises is raised again here. On the main thread Call runs at once.
void Synchronize(const std::function<void()>& call);
// Main thread: runs every queued call; true when at least one ran.
bool CheckSynchronize();

// One wait step of the main thread while a worker runs. Silent run: waits
// until Thread has ended (returns at once without one), still running
// queued calls and answering messages sent to the main thread's windows, so
// a worker that asks the main thread something never deadlocks it. Otherwise:
// handles one window message; with none pending, runs queued calls; with
// none of those either, sleeps until a message or a call arrives.
void WaitThreadPumping(HANDLE thread);

// Held by the code that ends a stalled worker: while it is held no worker is
// inside the call queue, and the calls a dead thread left can be dropped.
class TCallQueueHold {
public:
    TCallQueueHold();  // tries to take the queue's lock, never waits
    ~TCallQueueHold();
    TCallQueueHold(const TCallQueueHold&) = delete;
    TCallQueueHold& operator=(const TCallQueueHold&) = delete;

    bool Held() const { return held_; }
    void DropCallsOf(DWORD threadId);

private:
    bool held_;
};

}  // namespace kf
