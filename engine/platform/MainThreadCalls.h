#pragma once
// Calls that worker threads hand to the main thread: the worker waits until
// the main thread has run the call (errors travel back to the worker). The
// main thread runs them whenever it waits for a worker, and whenever its
// application window receives the null message, so that any message loop
// (a message box's too) serves them.
#include <windows.h>

#include <functional>

namespace kf {

bool IsMainThread();
// On the main thread the call runs at once.
void RunOnMainThread(const std::function<void()>& call);
// Main thread only: runs every call handed over so far; true when any ran.
bool RunPendingMainThreadCalls();
// Signalled while calls wait for the main thread.
HANDLE MainThreadCallsPending();

// The application's hidden window, which workers wake with the null message.
// The main thread creates it on its first call; other threads get null
// until then.
HWND ApplicationWindow();

}  // namespace kf
