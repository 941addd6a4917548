#include "engine/MainThreadCalls.h"

#include <deque>
#include <future>
#include <mutex>

namespace kf {

namespace {

// Units initialise at process start, on the main thread.
const DWORD mainThreadId = GetCurrentThreadId();

struct TPendingCalls {
    std::mutex lock;
    std::deque<std::packaged_task<void()>> calls;
    HANDLE pending = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

TPendingCalls& Pending() {
    static TPendingCalls pending;
    return pending;
}

}  // namespace

bool IsMainThread() { return GetCurrentThreadId() == mainThreadId; }

void RunOnMainThread(const std::function<void()>& call) {
    if (IsMainThread()) return call();
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    {
        std::lock_guard guard(Pending().lock);
        Pending().calls.push_back(std::move(task));
        SetEvent(Pending().pending);
    }
    // Wakes a main thread that sleeps in its message loop.
    PostThreadMessageW(mainThreadId, WM_NULL, 0, 0);
    done.get();
}

bool RunPendingMainThreadCalls() {
    std::deque<std::packaged_task<void()>> calls;
    {
        std::lock_guard guard(Pending().lock);
        calls.swap(Pending().calls);
        ResetEvent(Pending().pending);
    }
    for (std::packaged_task<void()>& call : calls) call();
    return !calls.empty();
}

HANDLE MainThreadCallsPending() { return Pending().pending; }

}  // namespace kf
