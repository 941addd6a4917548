#include "engine/ThreadSync.h"

#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "engine/EngineError.h"
#include "engine/ScriptVariables.h"
#include "engine/UniqueHandle.h"

namespace kf {

namespace {

// Recorded by this unit's initialisation, which runs on the starting thread.
const DWORD mainThreadId = GetCurrentThreadId();

// One queued call. Shared by the queue and the waiting worker, so that a
// worker ended while it waits leaves nothing dangling in the queue.
struct TCallRequest {
    std::function<void()> call;
    DWORD threadId = GetCurrentThreadId();
    std::exception_ptr error;
    UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// Never destroyed: a worker still running while the process exits must
// find the queue intact.
struct TCallQueue {
    std::mutex lock;
    std::deque<std::shared_ptr<TCallRequest>> calls;
    UniqueHandle arrived{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::atomic<HWND> window{nullptr};
};

TCallQueue& Queue() {
    static TCallQueue* queue = new TCallQueue;
    return *queue;
}

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NULL) {
        CheckSynchronize();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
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

std::shared_ptr<TCallRequest> TakeNextCall() {
    std::lock_guard guard(Queue().lock);
    if (Queue().calls.empty()) return nullptr;
    std::shared_ptr<TCallRequest> request = Queue().calls.front();
    Queue().calls.pop_front();
    return request;
}

// Answers messages that other threads sent to this thread's windows.
void ServeSentMessages() {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

void WaitServingCalls(HANDLE thread) {
    HANDLE handles[] = {thread, Queue().arrived.Get()};
    for (;;) {
        DWORD woken = MsgWaitForMultipleObjectsEx(2, handles, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) return;
        CheckSynchronize();
        ServeSentMessages();
    }
}

void PumpOneStep() {
    for (;;) {
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            return;
        }
        if (CheckSynchronize()) return;
        HANDLE arrived = Queue().arrived.Get();
        MsgWaitForMultipleObjectsEx(1, &arrived, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

}  // namespace

bool WorkerBusy = false;

bool IsMainThread() { return GetCurrentThreadId() == mainThreadId; }

HWND ApplicationWindow() {
    if (!Queue().window && IsMainThread()) Queue().window = CreateApplicationWindow();
    return Queue().window;
}

void Synchronize(const std::function<void()>& call) {
    if (IsMainThread()) {
        call();
        return;
    }
    auto request = std::make_shared<TCallRequest>();
    if (!request->done) throw EEngineError(L"Unable to hand a call to the main thread");
    request->call = call;
    {
        std::lock_guard guard(Queue().lock);
        Queue().calls.push_back(request);
    }
    SetEvent(Queue().arrived.Get());
    if (HWND window = Queue().window) PostMessageW(window, WM_NULL, 0, 0);
    WaitForSingleObject(request->done.Get(), INFINITE);
    if (request->error) std::rethrow_exception(request->error);
}

bool CheckSynchronize() {
    if (!IsMainThread()) return false;
    bool ran = false;
    while (std::shared_ptr<TCallRequest> request = TakeNextCall()) {
        try {
            request->call();
        } catch (...) {
            request->error = std::current_exception();
        }
        SetEvent(request->done.Get());
        ran = true;
    }
    return ran;
}

void WaitThreadPumping(HANDLE thread) {
    if (!IsSilent()) {
        PumpOneStep();
    } else if (thread) {
        WaitServingCalls(thread);
    }
}

TCallQueueHold::TCallQueueHold() : held_(Queue().lock.try_lock()) {}

TCallQueueHold::~TCallQueueHold() {
    if (held_) Queue().lock.unlock();
}

void TCallQueueHold::DropCallsOf(DWORD threadId) {
    if (!held_) return;
    std::erase_if(Queue().calls, [threadId](const auto& request) { return request->threadId == threadId; });
}

}  // namespace kf
