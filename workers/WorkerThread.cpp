#include "workers/WorkerThread.h"

#include "engine/core/EngineError.h"
#include "engine/platform/MainThreadCalls.h"
#include "engine/platform/ThreadProgress.h"

#include <mutex>
#include <utility>
#include <vector>

namespace kf {

namespace {

thread_local const TWorkerThread* currentWorker = nullptr;

TThreadCreation threadCreation = CreateThread;

// A worker past its work only frees its objects: that takes far less.
constexpr DWORD kEndingWorkersBoundMs = 5000;

// The threads of workers that finished their work and may still be ending.
struct TEndingThreads {
    std::mutex lock;
    std::vector<UniqueHandle> threads;
};

TEndingThreads& EndingThreads() {
    static TEndingThreads* ending = new TEndingThreads;  // workers may end after static destruction
    return *ending;
}

// Called by a worker before the main thread can see its work finished, so
// that the process's end finds its thread among those to wait for.
void AddEndingThread() {
    HANDLE thread = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE,
                         0))
        return;
    std::lock_guard guard(EndingThreads().lock);
    std::erase_if(EndingThreads().threads,
                  [](const UniqueHandle& ended) { return WaitForSingleObject(ended.Get(), 0) == WAIT_OBJECT_0; });
    EndingThreads().threads.emplace_back(thread);
}

// Whether Thread ended before Deadline; the calls it hands over and the
// messages it sends meanwhile are served.
bool EndsBy(HANDLE thread, ULONGLONG deadline) {
    for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64())
        if (WaitServingWorkers(thread, static_cast<DWORD>(deadline - now), false)) return true;
    return false;
}

}  // namespace

void WaitForEndingWorkers() {
    std::vector<UniqueHandle> threads;
    {
        std::lock_guard guard(EndingThreads().lock);
        threads.swap(EndingThreads().threads);
    }
    const ULONGLONG deadline = GetTickCount64() + kEndingWorkersBoundMs;
    for (const UniqueHandle& thread : threads)
        if (!EndsBy(thread.Get(), deadline)) return;
}

TThreadCreation SetWorkerThreadCreation(TThreadCreation create) {
    return std::exchange(threadCreation, create ? create : CreateThread);
}

void TWorkerThread::Terminate() {
    terminated_ = true;
    SetEvent(terminateRequested_.Get());
}

bool TWorkerThread::WaitTerminated(DWORD milliseconds) const {
    if (!terminateRequested_) {  // no event to wait on: a plain sleep
        Sleep(milliseconds);
        return Terminated();
    }
    return WaitForSingleObject(terminateRequested_.Get(), milliseconds) == WAIT_OBJECT_0 || Terminated();
}

bool TWorkerThread::WaitSignalledOrTerminated(HANDLE handle) const {
    if (!terminateRequested_) return WaitForSingleObject(handle, INFINITE) != WAIT_OBJECT_0 || Terminated();
    const HANDLE waits[] = {handle, terminateRequested_.Get()};
    return WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 || Terminated();
}

bool TWorkerThread::CurrentTerminated() { return currentWorker && currentWorker->Terminated(); }

void TWorkerSlot::Start(std::shared_ptr<TWorkerThread> thread) {
    Finished = false;
    AbandonedMidWork = false;
    Thread = thread;
    // The thread keeps its own reference until it ends, so a worker that a
    // newer one replaced (or that was abandoned) never runs on a freed object.
    auto* self = new std::shared_ptr<TWorkerThread>(thread);
    HANDLE handle = threadCreation(nullptr, 0, TWorkerThread::ThreadProc, self, CREATE_SUSPENDED, nullptr);
    if (!handle) {
        delete self;
        Finished = true;
        throw EEngineError(L"Unable to start a worker thread");
    }
    thread->handle_.Reset(handle);
    ResumeThread(handle);
}

void TWorkerSlot::EndStalledWorker() {
    // A worker that is just ending gets its completion run first.
    RunPendingMainThreadCalls();
    if (Thread && !Finished) {
        Thread->ended_ = true;
        AbandonedMidWork = !Thread->OnlyWaits();
    }
    Finished = true;
}

TWorkerThread::TWorkerThread(TWorkerSlot& slot, HWND notifyWindow) : slot_(slot), notifyWindow_(notifyWindow) {
    ApplicationWindow();  // created on the main thread before any worker needs it
}

DWORD WINAPI TWorkerThread::ThreadProc(void* parameter) {
    std::unique_ptr<std::shared_ptr<TWorkerThread>> self(static_cast<std::shared_ptr<TWorkerThread>*>(parameter));
    currentWorker = self->get();
    (*self)->Run();
    return 0;
}

void TWorkerThread::Run() {
    try {
        Execute();
    } catch (...) {
        // The work ended by an error; the creator reads whatever results
        // the worker left.
    }
    Complete();
}

void TWorkerThread::Complete() {
    AddEndingThread();
    try {
        RunOnMainThread([this] {
            if (ended_ || slot_.Thread.get() != this) return;
            PublishResults();
            slot_.AbandonedMidWork = LeftCallRunning();
            slot_.Finished = true;
        });
    } catch (...) {
        // Publishing failed; the null message still wakes the creator.
    }
    if (HWND window = ApplicationWindow()) SendMessageW(window, WM_NULL, 0, 0);
    if (notifyWindow_) SendMessageW(notifyWindow_, WM_NULL, 0, 0);
}

}  // namespace kf
