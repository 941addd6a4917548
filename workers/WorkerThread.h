#pragma once
// The worker-thread convention. Every blocking operation runs on a thread
// of its own class while the main thread keeps the wizard alive: the
// creator writes the inputs into the unit's variables, clears the finished
// flag and starts the thread (its constructor takes a copy of the inputs);
// the thread reports progress through the variable store, and at its end
// publishes its results and sets the finished flag in a call synchronised
// with the main thread, then wakes the main thread with the null message.
#include <windows.h>

#include <atomic>
#include <memory>

#include "engine/core/UniqueHandle.h"

namespace kf {

class TWorkerThread;

// What a worker kind keeps at unit level besides its inputs and results:
// its last thread object and its finished flag. Main thread only.
struct TWorkerSlot {
    std::shared_ptr<TWorkerThread> Thread;
    bool Finished = true;

    // Set when the watchdog gave up a worker that does more than wait: its
    // thread may hold a lock of the process (the loader's, the C runtime's,
    // COM's, a heap's) for good, so nothing the setup does next is safe.
    bool AbandonedMidWork = false;

    // Clears the flags, makes Thread the kind's current worker and runs it.
    void Start(std::shared_ptr<TWorkerThread> thread);
    // The watchdog's end of a worker after a cancel: the worker is
    // abandoned, never killed (a thread killed inside a lock leaves it
    // locked for good): its thread runs on, whatever it still publishes is
    // dropped, and the finished flag is set.
    void EndStalledWorker();
};

// At the process's end, on the main thread: waits, serving what they still
// ask of it, until the threads of the workers that finished their work have
// ended (a few seconds at most). Ending the process kills every other
// thread where it stands: one killed while it frees its objects can leave
// the heap locked or half changed, and the libraries' detach code that runs
// next then never returns. Workers still at their work (abandoned ones) are
// not waited for.
void WaitForEndingWorkers();

// How the slots create their threads (CreateThread unless a test put in a
// call that fails); gives the former one.
using TThreadCreation = decltype(&CreateThread);
TThreadCreation SetWorkerThreadCreation(TThreadCreation create);

class TWorkerThread : public std::enable_shared_from_this<TWorkerThread> {
public:
    virtual ~TWorkerThread() = default;
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Sets the terminated flag and wakes WaitTerminated, nothing more;
    // Execute looks at the flag at its safe points.
    void Terminate();
    bool Terminated() const { return terminated_; }
    HANDLE Handle() const { return handle_.Get(); }
    // On a worker thread: whether that worker was asked to terminate (for
    // progress callbacks handed to outside code); false on other threads.
    static bool CurrentTerminated();

protected:
    // NotifyWindow: a window of the creator's that also gets the null message.
    explicit TWorkerThread(TWorkerSlot& slot, HWND notifyWindow = nullptr);

    // The work, on the worker thread. An exception ends the work; the
    // finished flag is set all the same.
    virtual void Execute() = 0;
    // On the main thread at the end: copy the results into the unit's
    // variables. Skipped for a worker that was abandoned, or that a newer
    // worker of its kind replaced.
    virtual void PublishResults() {}
    // A worker that only waits (a sleep, a launched program) holds nothing
    // that others need: the setup goes on after it was abandoned.
    virtual bool OnlyWaits() const { return false; }
    // A worker that gave up a call of outside code that does not return
    // (a download plug-in) leaves that call's thread at work: the wait
    // then ends the run as for a worker the watchdog gave up.
    virtual bool LeftCallRunning() const { return false; }
    // On the worker thread: waits Milliseconds, ending early when the
    // worker is asked to terminate. True when it was asked.
    bool WaitTerminated(DWORD milliseconds) const;
    // On the worker thread: waits until Handle is signalled or the worker is
    // asked to terminate. True when it was asked.
    bool WaitSignalledOrTerminated(HANDLE handle) const;

private:
    friend struct TWorkerSlot;
    static DWORD WINAPI ThreadProc(void* parameter);
    void Run();
    void Complete();

    TWorkerSlot& slot_;
    HWND notifyWindow_;
    std::atomic<bool> terminated_{false};
    UniqueHandle terminateRequested_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool ended_ = false;  // abandoned; main thread only
    UniqueHandle handle_;
};

}  // namespace kf
