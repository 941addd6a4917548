#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/MainThreadCalls.h"
#include "engine/platform/ThreadProgress.h"
#include "tests/MessagePumping.h"
#include "workers/Watchdog.h"
#include "workers/WorkerThread.h"
#include "workers/WorkerWait.h"

namespace kf {
namespace {

// A worker whose work is a function; its result is published to Published.
class TProbeWorker : public TWorkerThread {
public:
    TProbeWorker(TWorkerSlot& slot, std::function<std::wstring(TProbeWorker&)> work, bool onlyWaits = false)
        : TWorkerThread(slot), work_(std::move(work)), onlyWaits_(onlyWaits) {}

    std::wstring* Published = nullptr;
    bool PublishedOnMainThread = false;

protected:
    void Execute() override { result_ = work_(*this); }
    void PublishResults() override {
        PublishedOnMainThread = IsMainThread();
        if (Published) *Published = result_;
    }
    bool OnlyWaits() const override { return onlyWaits_; }

private:
    std::function<std::wstring(TProbeWorker&)> work_;
    bool onlyWaits_;
    std::wstring result_;
};

// Blocks the calling worker until Release is set, as a worker stuck inside
// a lock would block for good (30 s: only a watchdog that failed to give it
// up waits that long).
void Stall(HANDLE release) { WaitForSingleObject(release, 30000); }

bool ThreadHasEnded(const TWorkerThread& thread) { return WaitForSingleObject(thread.Handle(), 0) == WAIT_OBJECT_0; }

int stalledWorkerEnds = 0;
void CountStalledWorkerEnd(bool) { ++stalledWorkerEnds; }

class WorkerTest : public testing::Test {
protected:
    void SetUp() override {
        SetCancelled(false);
        stalledWorkerEnds = 0;
        previousEnd_ = SetStalledWorkerEnd(CountStalledWorkerEnd);
    }
    void TearDown() override {
        SetCancelled(false);
        SetSilent(false);
        SetStalledWorkerEnd(previousEnd_);
        CloseHandle(release_);
    }
    static void SetCancelled(bool cancelled) { GlobalVariables().SetItem(L"VRYN_IsCancelled", BoolToText(cancelled)); }

    std::shared_ptr<TProbeWorker> StartProbe(std::function<std::wstring(TProbeWorker&)> work, bool onlyWaits = false) {
        auto worker = std::make_shared<TProbeWorker>(slot_, std::move(work), onlyWaits);
        worker->Published = &published_;
        slot_.Start(worker);
        return worker;
    }

    // Lets a stalled worker go and waits, serving its end, until its
    // thread is gone.
    void Release(const TWorkerThread& thread) {
        SetEvent(release_);
        while (!ThreadHasEnded(thread)) WaitThreadPumping(thread.Handle());
    }

    TWorkerSlot slot_;
    std::wstring published_;
    HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TStalledWorkerEnd previousEnd_ = nullptr;
};

TEST_F(WorkerTest, ResultsArePublishedOnTheMainThreadBeforeTheFlagIsSeen) {
    auto worker = StartProbe([](TProbeWorker&) { return std::wstring(L"done"); });
    TWatchdog watchdog(slot_, TWatchdogKind::Rearming);
    EXPECT_FALSE(WaitForWorker(slot_, watchdog));
    EXPECT_TRUE(slot_.Finished);
    EXPECT_EQ(published_, L"done");
    EXPECT_TRUE(worker->PublishedOnMainThread);
}

TEST_F(WorkerTest, AWorkerEndingByAnErrorStillSetsItsFlag) {
    StartProbe([](TProbeWorker&) -> std::wstring { throw std::runtime_error("broken"); });
    TWatchdog watchdog(slot_, TWatchdogKind::Rearming);
    WaitForWorker(slot_, watchdog);
    EXPECT_TRUE(slot_.Finished);
}

TEST_F(WorkerTest, SilentWaitServesCallsAndSentMessagesOfTheWorker) {
    SetSilent(true);
    DWORD mainThreadOfCall = 0;
    StartProbe([&](TProbeWorker&) {
        RunOnMainThread([&] { mainThreadOfCall = GetCurrentThreadId(); });
        SendMessageW(ApplicationWindow(), WM_NULL, 0, 0);
        return std::wstring(L"asked");
    });
    TWatchdog watchdog(slot_, TWatchdogKind::Rearming);
    WaitForWorker(slot_, watchdog);
    EXPECT_EQ(published_, L"asked");
    EXPECT_EQ(mainThreadOfCall, GetCurrentThreadId());
}

TEST_F(WorkerTest, AnErrorOfASynchronisedCallReachesTheWorker) {
    StartProbe([](TProbeWorker&) {
        try {
            RunOnMainThread([] { throw std::runtime_error("main thread said no"); });
        } catch (const std::runtime_error&) {
            return std::wstring(L"caught");
        }
        return std::wstring(L"missed");
    });
    TWatchdog watchdog(slot_, TWatchdogKind::Rearming);
    WaitForWorker(slot_, watchdog);
    EXPECT_EQ(published_, L"caught");
}

TEST_F(WorkerTest, WithoutACancelTheWatchdogStaysOff) {
    TWatchdog watchdog(slot_, TWatchdogKind::KillAtOnce);
    watchdog.SetInterval(20);
    StartProbe([](TProbeWorker&) {
        Sleep(200);
        return std::wstring(L"slept");
    });
    EXPECT_FALSE(WaitForWorker(slot_, watchdog));
    EXPECT_EQ(published_, L"slept");
}

// The worker reports again as soon as the watchdog has taken its last
// report, so every tick while it reports finds a new one, however slowly
// the machine runs; after three it stalls and the next tick gives it up.
TEST_F(WorkerTest, AReportingWorkerSurvivesTicksAndIsGivenUpAfterItStops) {
    std::atomic<bool> stoppedReporting = false;
    SetCancelled(true);
    auto worker = StartProbe([&](TProbeWorker&) {
        TVariableManager& store = GlobalVariables();
        for (int report = 1; report <= 3; ++report) {
            const std::wstring stamp = L"report " + IntToText(report);
            store.SetItem(L"VRYN_LastDelegateTick", stamp);
            while (store.GetItem(L"VRYN_LastActiveTick") != stamp) Sleep(1);
        }
        stoppedReporting = true;
        Stall(release_);
        return std::wstring(L"late");
    });
    TWatchdog watchdog(slot_, TWatchdogKind::Rearming);
    watchdog.SetInterval(1000);  // only a stalled machine keeps a reporting worker waiting this long
    EXPECT_TRUE(WaitForWorker(slot_, watchdog));
    EXPECT_TRUE(stoppedReporting) << "given up while it reported";
    EXPECT_TRUE(slot_.Finished);
    EXPECT_FALSE(watchdog.Enabled());
    Release(*worker);
    EXPECT_EQ(published_, L"") << "a worker given up publishes nothing";
}

// A worker that stalls after a cancel, in a silent run as in an interactive
// one, is given up at the watchdog's tick but never killed (a thread killed
// inside a lock of the process leaves it locked for good); the wait then
// runs the stalled-worker end, which ends the setup.
TEST_F(WorkerTest, AStalledWorkerIsGivenUpNotKilledAndTheWaitEndsTheSetup) {
    SetCancelled(true);
    for (bool silent : {true, false}) {
        SetSilent(silent);
        stalledWorkerEnds = 0;
        ResetEvent(release_);
        auto worker = StartProbe([&](TProbeWorker&) {
            Stall(release_);
            return std::wstring(L"late");
        });
        TWatchdog watchdog(slot_, TWatchdogKind::KillAtOnce);
        watchdog.SetInterval(20);
        EXPECT_TRUE(WaitForWorker(slot_, watchdog)) << "silent " << silent;
        EXPECT_FALSE(ThreadHasEnded(*worker)) << "silent " << silent << ": killed or ended on its own";
        EXPECT_TRUE(slot_.Finished && slot_.AbandonedMidWork) << "silent " << silent;
        EXPECT_EQ(stalledWorkerEnds, 1) << "silent " << silent;
        Release(*worker);
        EXPECT_EQ(published_, L"") << "silent " << silent;
    }
}

TEST_F(WorkerTest, AWaitingWorkerIsAbandonedAndItsLateEndTouchesNoNewerWorker) {
    SetCancelled(true);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto waiting = StartProbe(
        [&](TProbeWorker&) {
            WaitForSingleObject(release, 10000);
            return std::wstring(L"late");
        },
        true);
    TWatchdog watchdog(slot_, TWatchdogKind::KillAtOnce);
    watchdog.SetInterval(50);
    WaitForWorker(slot_, watchdog);
    EXPECT_TRUE(slot_.Finished);
    EXPECT_EQ(WaitForSingleObject(waiting->Handle(), 0), WAIT_TIMEOUT) << "abandoned, not killed";
    EXPECT_FALSE(slot_.AbandonedMidWork);
    EXPECT_EQ(stalledWorkerEnds, 0) << "a worker that only waits holds no lock: the setup goes on";

    SetCancelled(false);
    StartProbe([&](TProbeWorker&) {
        SetEvent(release);
        WaitForSingleObject(waiting->Handle(), 10000);
        return std::wstring(L"newer");
    });
    WaitForWorker(slot_, watchdog);
    EXPECT_EQ(published_, L"newer");
    CloseHandle(release);
}

// A worker whose thread, once its results are published, frees the worker
// and, doing so, hands the main thread one more call when Go is set.
class TLateEndingWorker : public TWorkerThread {
public:
    TLateEndingWorker(TWorkerSlot& slot, HANDLE go, bool& endCallRan, HANDLE& thread)
        : TWorkerThread(slot), slot_(slot), go_(go), endCallRan_(endCallRan), thread_(thread) {}
    ~TLateEndingWorker() override {
        WaitForSingleObject(go_, test::kFaultBoundMs);
        RunOnMainThread([this] { endCallRan_ = true; });
    }

protected:
    void Execute() override {}
    void PublishResults() override {
        DuplicateHandle(GetCurrentProcess(), Handle(), GetCurrentProcess(), &thread_, SYNCHRONIZE, FALSE, 0);
        slot_.Thread.reset();  // the worker's thread now holds the last reference
    }

private:
    TWorkerSlot& slot_;
    HANDLE go_;
    bool& endCallRan_;
    HANDLE& thread_;
};

// The process's end kills every thread where it stands, and one killed
// while it frees its objects can leave the heap locked or half changed for
// the libraries' detach code: the end waits for the threads of finished
// workers, serving what they still ask of the main thread.
TEST_F(WorkerTest, TheProcesssEndWaitsForTheThreadsOfFinishedWorkers) {
    bool endCallRan = false;
    HANDLE thread = nullptr;
    slot_.Start(std::make_shared<TLateEndingWorker>(slot_, release_, endCallRan, thread));
    TWatchdog watchdog(slot_, TWatchdogKind::Rearming);
    WaitForWorker(slot_, watchdog);
    ASSERT_TRUE(slot_.Finished);
    ASSERT_NE(thread, nullptr);
    SetEvent(release_);

    WaitForEndingWorkers();
    EXPECT_TRUE(endCallRan);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the worker's thread still runs";
    CloseHandle(thread);
}

TEST(ServiceTimer, EnablingAnEnabledTimerDoesNotPutItsTickOff) {
    int ticks = 0;
    TServiceTimer timer(200, [&] { ++ticks; });
    timer.SetEnabled(true);
    // Enabled again every few milliseconds: a timer that started over each
    // time would never tick.
    EXPECT_TRUE(test::PumpMessagesUntil([&] {
        timer.SetEnabled(true);
        return ticks > 0;
    }));
}

// The timers of a thread share one window: each tick reaches its own
// handler, a timer stopped by its handler stays stopped, and a timer freed
// meanwhile is never called.
TEST(ServiceTimer, TimersOfOneThreadTickTheirOwnHandlers) {
    int fastTicks = 0, slowTicks = 0;
    TServiceTimer fast(10, {});
    fast.OnTimer = [&] {
        ++fastTicks;
        fast.SetEnabled(false);
    };
    TServiceTimer slow(30, [&] { ++slowTicks; });
    auto freed = std::make_unique<TServiceTimer>(10, [] { ADD_FAILURE() << "a freed timer ticked"; });
    freed->SetEnabled(true);
    fast.SetEnabled(true);
    slow.SetEnabled(true);
    freed.reset();
    for (ULONGLONG start = GetTickCount64(); slowTicks < 3 && GetTickCount64() - start < 10000;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    EXPECT_EQ(slowTicks, 3);
    EXPECT_EQ(fastTicks, 1);
}

}  // namespace
}  // namespace kf
