// Window and thread timers on a component's hidden window.
#include "net/ThreadTimer.h"
#include "tests/MessagePumping.h"
#include "tests/net/Loopback.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace kf {
namespace {

using test::PumpUntil;

struct Owner : TIcsWndControl {
    Owner() { WindowHandle(); }
    ~Owner() override { ReleaseWindowOnce(); }
};

TEST(ThreadTimer, NextTickComesAnIntervalAfterTheHandlerEnded) {
    Owner owner;
    TIcsThreadTimer timer(&owner);
    std::vector<std::pair<DWORD, DWORD>> ticks;  // handler start and end
    timer.SetInterval(200);
    timer.SetOnTimer([&] {
        DWORD start = GetTickCount();
        Sleep(50);
        ticks.emplace_back(start, GetTickCount());
    });
    timer.SetEnabled(true);  // unchanged: not added twice
    ASSERT_TRUE(PumpUntil([&] { return ticks.size() == 3; }));
    timer.SetEnabled(false);
    for (size_t i = 1; i < ticks.size(); ++i) {
        DWORD gap = ticks[i].first - ticks[i - 1].second;
        EXPECT_GE(gap, 190u);        // the tick counter's own granularity aside
        EXPECT_LE(gap, 200u + 400);  // one clock step late, with room for a loaded machine
    }
}

TEST(ThreadTimer, ClockThreadSleepsOrEndsWithItsLastTimer) {
    Owner owner;
    for (bool keep : {true, false}) {
        TIcsThreadTimer timer(&owner);
        timer.SetKeepThreadAlive(keep);
        timer.SetInterval(100);
        timer.SetOnTimer([] {});
        EXPECT_TRUE(timer.ClockThreadRunning());
        timer.SetEnabled(false);
        EXPECT_EQ(timer.ClockThreadRunning(), keep);
        timer.SetKeepThreadAlive(false);
    }
}

// An earlier test's clock that keeps its thread may still hold a place in
// the pool: new timers fill it first, then fresh clocks of a thousand each.
TEST(ThreadTimer, OneClockServesAThousandTimers) {
    Owner owner;
    std::vector<std::unique_ptr<TIcsThreadTimer>> timers;
    std::map<const TIcsClock*, int> served;
    for (int i = 0; i < 2001; ++i) {
        timers.push_back(std::make_unique<TIcsThreadTimer>(&owner));
        ++served[timers.back()->Clock()];
    }
    int full = 0;
    for (const auto& [clock, count] : served) {
        EXPECT_LE(count, 1000);
        full += count == 1000;
    }
    EXPECT_GE(full, 1);
    EXPECT_FALSE(timers.back()->ClockThreadRunning());  // a clock's thread starts with its first running timer
}

TEST(IcsTimer, MessagesForDestroyedTimersAreIgnored) {
    Owner owner;
    int fired = 0;
    auto windowTimer = std::make_unique<TIcsTimer>(&owner);
    windowTimer->SetInterval(10);
    windowTimer->SetOnTimer([&] { ++fired; });
    ASSERT_TRUE(PumpUntil([&] { return fired > 0; }));
    uintptr_t windowId = windowTimer->TimerId();
    auto threadTimer = std::make_unique<TIcsThreadTimer>(&owner);
    uintptr_t threadId = threadTimer->TimerId();
    windowTimer.reset();
    threadTimer.reset();
    fired = 0;
    PostMessageW(owner.WindowHandle(), WM_TIMER, windowId, 0);
    PostMessageW(owner.WindowHandle(), ThreadTimerMessage(), threadId, static_cast<LPARAM>(threadId));
    test::DispatchPendingMessages();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(TIcsTimer::FindLive(windowId), nullptr);
    EXPECT_THROW(TIcsTimer(nullptr), EIcsTimerException);
}

}  // namespace
}  // namespace kf
