#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/MainThreadCalls.h"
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

// Blocks the calling worker for good; only a kill ends it.
void HangForever() {
    for (;;) Sleep(1000);
}

bool ThreadHasEnded(const TWorkerSlot& slot) { return WaitForSingleObject(slot.Thread->Handle(), 0) == WAIT_OBJECT_0; }

class WorkerTest : public testing::Test {
protected:
    void SetUp() override { SetCancelled(false); }
    void TearDown() override {
        SetCancelled(false);
        SetSilent(false);
    }
    static void SetCancelled(bool cancelled) { GlobalVariables().SetItem(L"VRYN_IsCancelled", BoolToText(cancelled)); }

    std::shared_ptr<TProbeWorker> StartProbe(std::function<std::wstring(TProbeWorker&)> work, bool onlyWaits = false) {
        auto worker = std::make_shared<TProbeWorker>(slot_, std::move(work), onlyWaits);
        worker->Published = &published_;
        slot_.Start(worker);
        return worker;
    }

    TWorkerSlot slot_;
    std::wstring published_;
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
// the machine runs; after three it goes silent and the next tick kills it.
TEST_F(WorkerTest, AReportingWorkerSurvivesTicksAndIsKilledAfterItStops) {
    std::atomic<bool> stoppedReporting = false;
    SetCancelled(true);
    StartProbe([&](TProbeWorker&) {
        TVariableManager& store = GlobalVariables();
        for (int report = 1; report <= 3; ++report) {
            const std::wstring stamp = L"report " + IntToText(report);
            store.SetItem(L"VRYN_LastDelegateTick", stamp);
            while (store.GetItem(L"VRYN_LastActiveTick") != stamp) Sleep(1);
        }
        stoppedReporting = true;
        HangForever();
        return std::wstring();
    });
    TWatchdog watchdog(slot_, TWatchdogKind::Rearming);
    watchdog.SetInterval(1000);  // only a stalled machine keeps a reporting worker waiting this long
    EXPECT_TRUE(WaitForWorker(slot_, watchdog));
    EXPECT_TRUE(stoppedReporting) << "killed while it reported";
    EXPECT_TRUE(slot_.Finished);
    EXPECT_TRUE(ThreadHasEnded(slot_));
    EXPECT_FALSE(watchdog.Enabled());
    EXPECT_EQ(published_, L"") << "a killed worker publishes nothing";
}

// The watchdog never kills a worker while it holds a lock the rest of the
// setup takes: the variable store's, or a heap's, which an allocation holds
// (left locked, the next allocation of the setup would wait for good). The
// test handles the timer's messages itself (the wait for a worker reads the
// store on every pass), counting each tick before it runs; the worker keeps
// the store's lock over several ticks, which must each leave it alive, and
// a heap's until a tick has begun, which must wait for the heap.
TEST_F(WorkerTest, AWorkerIsNeverKilledWhileItHoldsASharedLock) {
    HANDLE heap = HeapCreate(0, 0, 0);
    const struct {
        const char* Name;
        std::function<void()> Lock, Unlock;
        int TicksHeld;
    } cases[] = {
        {"the variable store", [] { GlobalVariables().Lock(true); }, [] { GlobalVariables().Unlock(true); }, 3},
        {"a heap", [heap] { HeapLock(heap); }, [heap] { HeapUnlock(heap); }, 1},
    };
    for (const auto& c : cases) {
        std::atomic<bool> holding = false, released = false;
        std::atomic<int> ticks = 0;
        StartProbe([&](TProbeWorker&) {
            c.Lock();
            holding = true;
            while (ticks < c.TicksHeld) Sleep(1);
            released = true;
            c.Unlock();
            HangForever();
            return std::wstring();
        });
        while (!holding) Sleep(1);
        TWatchdog watchdog(slot_, TWatchdogKind::KillAtOnce);
        watchdog.SetInterval(30);
        watchdog.SetEnabled(true);
        while (!slot_.Finished) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_TIMER) ++ticks;
                DispatchMessageW(&message);
            }
        }
        watchdog.SetEnabled(false);
        ASSERT_TRUE(released) << c.Name << ": its lock died with the worker";
        EXPECT_TRUE(ThreadHasEnded(slot_)) << c.Name;
    }
    ASSERT_TRUE(GlobalVariables().TryLock(true));
    GlobalVariables().Unlock(true);
    HeapFree(heap, 0, HeapAlloc(heap, 0, 16));
    HeapDestroy(heap);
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
