#include "engine/platform/MainThreadCalls.h"

#include <atomic>
#include <deque>
#include <future>
#include <mutex>

namespace kf {

namespace {

// Units initialise at process start, on the main thread.
const DWORD mainThreadId = GetCurrentThreadId();

// Never destroyed: a worker still running while the process exits must find
// the queue intact.
struct TPendingCalls {
    std::mutex lock;
    std::deque<std::packaged_task<void()>> calls;
    HANDLE pending = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> window{nullptr};
};

TPendingCalls& Pending() {
    static TPendingCalls* pending = new TPendingCalls;
    return *pending;
}

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_NULL) return DefWindowProcW(window, message, wParam, lParam);
    RunPendingMainThreadCalls();
    return 0;
}

HWND CreateApplicationWindow() {
    static constexpr wchar_t kClassName[] = L"TKfApplication";
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ApplicationWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                           nullptr);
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
    // Wakes a main thread that sleeps in its message loop, or in a loop of
    // its own such as a message box's.
    if (HWND window = Pending().window) PostMessageW(window, WM_NULL, 0, 0);
    else PostThreadMessageW(mainThreadId, WM_NULL, 0, 0);
    done.get();
}

bool RunPendingMainThreadCalls() {
    if (!IsMainThread()) return false;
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

HWND ApplicationWindow() {
    if (!Pending().window && IsMainThread()) Pending().window = CreateApplicationWindow();
    return Pending().window;
}

}  // namespace kf
