#include "workers/WorkerThread.h"

#include "engine/core/EngineError.h"
#include "engine/platform/MainThreadCalls.h"

#include <utility>

namespace kf {

namespace {

thread_local const TWorkerThread* currentWorker = nullptr;

TThreadCreation threadCreation = CreateThread;

}  // namespace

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
    try {
        RunOnMainThread([this] {
            if (ended_ || slot_.Thread.get() != this) return;
            PublishResults();
            slot_.Finished = true;
        });
    } catch (...) {
        // Publishing failed; the null message still wakes the creator.
    }
    if (HWND window = ApplicationWindow()) SendMessageW(window, WM_NULL, 0, 0);
    if (notifyWindow_) SendMessageW(notifyWindow_, WM_NULL, 0, 0);
}

}  // namespace kf
