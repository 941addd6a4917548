#include "workers/WorkerThread.h"

#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/MainThreadCalls.h"

#include <utility>
#include <vector>

namespace kf {

namespace {

// How long the killer waits for the kernel to finish off a killed thread
// before it lets go of the shared locks.
constexpr DWORD kKillSettleMs = 2000;

// A lock taken only if it is free at once, released at the end of scope.
template <typename TryLock, typename Unlock>
class TTryHold {
public:
    TTryHold(TryLock tryLock, Unlock unlock) : unlock_(unlock), held_(tryLock()) {}
    ~TTryHold() {
        if (held_) unlock_();
    }
    TTryHold(const TTryHold&) = delete;
    TTryHold& operator=(const TTryHold&) = delete;
    bool Held() const { return held_; }

private:
    Unlock unlock_;
    bool held_;
};

// Every heap of the process, locked for the scope. A thread ended inside an
// allocation would leave its heap locked for good and the next allocation
// anywhere would wait forever; a worker holds a heap's lock only inside an
// allocation, so waiting for it is short. Nothing may allocate while held.
class THeapsHold {
public:
    THeapsHold() {
        for (DWORD count = GetProcessHeaps(0, nullptr); count > heaps_.size();) {
            heaps_.resize(count + 4);  // room for heaps made meanwhile
            count = GetProcessHeaps(static_cast<DWORD>(heaps_.size()), heaps_.data());
            if (count <= heaps_.size()) heaps_.resize(count);
        }
        for (HANDLE heap : heaps_) HeapLock(heap);
    }
    ~THeapsHold() {
        for (auto heap = heaps_.rbegin(); heap != heaps_.rend(); ++heap) HeapUnlock(*heap);
    }
    THeapsHold(const THeapsHold&) = delete;
    THeapsHold& operator=(const THeapsHold&) = delete;

private:
    std::vector<HANDLE> heaps_;
};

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
    Thread = thread;
    // The thread keeps its own reference until it ends, so a worker that a
    // newer one replaced (or that was abandoned) never runs on a freed object.
    auto* self = new std::shared_ptr<TWorkerThread>(thread);
    HANDLE handle = threadCreation(nullptr, 0, TWorkerThread::ThreadProc, self, CREATE_SUSPENDED, &thread->threadId_);
    if (!handle) {
        delete self;
        Finished = true;
        throw EEngineError(L"Unable to start a worker thread");
    }
    thread->handle_.Reset(handle);
    ResumeThread(handle);
}

bool TWorkerSlot::EndStalledWorker() {
    // A worker that is just ending gets its completion run first.
    RunPendingMainThreadCalls();
    if (Thread && !Finished) {
        if (Thread->OnlyWaits()) {
            Thread->ended_ = true;
        } else if (!Thread->KillHoldingSharedLocks()) {
            return false;
        }
    }
    Finished = true;
    return true;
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

// The main thread first takes every lock it shares with workers (the call
// queue, the variable store, the trace file, the heaps), so the thread dies
// at most waiting for one of them, never holding one.
bool TWorkerThread::KillHoldingSharedLocks() {
    TMainThreadCallsHold calls;
    TVariableManager& store = GlobalVariables();
    TTryHold variables([&] { return store.TryLock(true); }, [&] { store.Unlock(true); });
    TTryHold trace([] { return Trace().TryLock(); }, [] { Trace().Unlock(); });
    if (!calls.Held() || !variables.Held() || !trace.Held()) return false;
    {
        THeapsHold heaps;
        TerminateThread(handle_.Get(), 0);
        WaitForSingleObject(handle_.Get(), kKillSettleMs);
    }
    calls.DropCallsOf(threadId_);
    ended_ = true;
    return true;
}

}  // namespace kf
