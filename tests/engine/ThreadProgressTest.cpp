#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/MainThreadCalls.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/Taskbar.h"
#include "engine/platform/ThreadProgress.h"
#include "tests/engine/RecordingTaskbar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

using namespace kf;

namespace {

std::wstring Var(const wchar_t* name) { return GlobalVariables().GetItem(name); }
void SetVar(const wchar_t* name, const wchar_t* value) { GlobalVariables().SetItem(name, value); }

// The values the run set-up writes at its start.
void StartOfRun() {
    for (auto [name, value] : {std::pair{L"VRYN_thProgress", L"0"}, {L"VRYN_thMin", L"0"}, {L"VRYN_thMax", L"100"},
                               {L"VRYN_thProgressText", L""}, {L"PROGRESS", L""}, {L"PROGRESSTEXT", L"before"}})
        SetVar(name, value);
}

}  // namespace

TEST(ThreadProgress, PercentageTable) {
    struct Case {
        int64_t position, maximum, minimum;
        const wchar_t* percent;
        const wchar_t* storedPosition;
    };
    const Case cases[] = {
        {50, 100, 0, L"50", L"50"},   {50, 200, 0, L"25", L"50"},     {7, 100, 1, L"7", L"7"},
        {1, 1, 1, L"100", L"1"},      {5, 5, 5, L"100", L"5"},        {250, 200, 0, L"100", L"200"},
        {-5, 100, 0, L"0", L"0"},     {3, 4, 1, L"100", L"3"},        {int64_t(1) << 60, int64_t(1) << 61, 0, L"50", L"1152921504606846976"},
    };
    for (const Case& c : cases) {
        StartOfRun();
        ReportThreadProgress(L"working", c.position, c.maximum, c.minimum);
        EXPECT_EQ(Var(L"PROGRESS"), c.percent) << c.position << " of " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(Var(L"VRYN_thProgress"), c.storedPosition);
        EXPECT_EQ(Var(L"VRYN_thMax"), std::to_wstring(c.maximum));
        EXPECT_EQ(Var(L"VRYN_thMin"), std::to_wstring(c.minimum));
    }
}

TEST(ThreadProgress, Tokens) {
    StartOfRun();
    ReportThreadProgress(L"copying", -1, 500, 0);
    EXPECT_EQ(Var(L"VRYN_thMax"), L"100") << "position -1 leaves the numbers";
    EXPECT_EQ(Var(L"PROGRESSTEXT"), L"copying");
    EXPECT_FALSE(Var(L"VRYN_LastDelegateTick").empty());

    StartOfRun();
    ReportThreadProgress(L"$IGNORE$", 10, 100, 0);
    EXPECT_EQ(Var(L"PROGRESS"), L"10");
    EXPECT_EQ(Var(L"PROGRESSTEXT"), L"before");

    StartOfRun();
    ReportThreadProgress(L"$VRYN$", 33, 33, 33);
    EXPECT_EQ(Var(L"VRYN_thProgress"), L"0");
    EXPECT_EQ(Var(L"VRYN_thMax"), L"100");
    EXPECT_EQ(Var(L"PROGRESS"), L"0");
    EXPECT_EQ(Var(L"PROGRESSTEXT"), L"");

    SetVar(L"VRYN_thMax", L"lots");
    EXPECT_THROW(ReportThreadProgress(L"$VRYN$", 0, 0, 0), EConvertError);
}

namespace {

class ProgressMode : public ::testing::Test {
protected:
    void SetUp() override {
        SetTaskbarButton(&taskbar);
        SetProgressMode(false, false, false);  // no suspension left from before
        taskbar.States.clear();
    }
    void TearDown() override { SetTaskbarButton(nullptr); }
    test::TRecordingTaskbar taskbar;
};

using State = TTaskbarProgress;

}  // namespace

TEST_F(ProgressMode, SuspensionsStackAndRestore) {
    SetVar(L"PROGRESSMODE", L"MARQUEE");
    SetProgressMode(true, false, false);
    SetProgressMode(true, true, false);
    EXPECT_EQ(Var(L"PROGRESSMODE"), L"ERROR");
    SetProgressMode(false, false, false);
    EXPECT_EQ(Var(L"PROGRESSMODE"), L"MARQUEE");
    SetProgressMode(false, false, false);
    EXPECT_EQ(Var(L"PROGRESSMODE"), L"MARQUEE");
    EXPECT_EQ(taskbar.States, (std::vector{State::Paused, State::Error, State::Indeterminate, State::Indeterminate}));
}

TEST_F(ProgressMode, ReapplyRepeatsTheLastCall) {
    SetVar(L"PROGRESSMODE", L"");
    SetProgressMode(true, true, false);
    SetProgressMode(false, false, true);
    EXPECT_EQ(Var(L"PROGRESSMODE"), L"ERROR");
    SetProgressMode(false, false, false);
    EXPECT_EQ(Var(L"PROGRESSMODE"), L"");
    EXPECT_EQ(taskbar.States, (std::vector{State::Error, State::Error, State::Normal}));
}

TEST_F(ProgressMode, NothingChangesWithoutTheTaskbar) {
    taskbar.Present = false;
    SetVar(L"PROGRESSMODE", L"MARQUEE");
    SetProgressMode(true, false, false);
    SetTaskbarOverlayIcon(true, false);
    EXPECT_EQ(Var(L"PROGRESSMODE"), L"MARQUEE");
    EXPECT_TRUE(taskbar.States.empty());
    EXPECT_TRUE(taskbar.Overlays.empty());
}

TEST_F(ProgressMode, OverlayCarriesTheTitle) {
    SetVar(L"TITLE", L"My Product");
    SetTaskbarOverlayIcon(true, false);
    SetTaskbarOverlayIcon(false, true);
    SetTaskbarOverlayIcon(false, false);
    EXPECT_EQ(taskbar.Overlays, (std::vector<std::wstring>{L"My Product", L"My Product", L"<none>"}));
}

TEST(ThreadProgress, TheShellTaskbarFailsQuietly) {
    // Under Wine there is no taskbar button for a window that does not exist.
    SetModelessPageWindow(nullptr);
    SetVar(L"PROGRESSMODE", L"MARQUEE");
    SetProgressMode(true, false, false);
    SetProgressMode(false, false, false);
    SetTaskbarOverlayIcon(false, false);
    EXPECT_EQ(Var(L"PROGRESSMODE"), L"MARQUEE");
}

namespace {

// A system thread (its handle is what the engine's workers hand to the wait).
class TWorker {
public:
    explicit TWorker(std::function<void()> body) : body_(std::move(body)) {
        handle_ = CreateThread(nullptr, 0, &TWorker::Run, this, 0, nullptr);
    }
    ~TWorker() {
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
    }
    HANDLE Handle() const { return handle_; }

private:
    static DWORD WINAPI Run(void* self) {
        static_cast<TWorker*>(self)->body_();
        return 0;
    }
    std::function<void()> body_;
    HANDLE handle_;
};

}  // namespace

// A silent step runs the handed-over calls and the timers (a watchdog's
// among them), and handles no other message.
TEST(WaitThreadPumping, SilentStepsRunHandedOverCallsAndTimersOnly) {
    SetSilent(true);
    ProcessPendingMessages();
    WaitThreadPumping(nullptr);  // returns at once without a thread
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 7, 0, 0);
    std::atomic<bool> ranOnMain{false};
    TWorker worker([&] { RunOnMainThread([&] { ranOnMain = IsMainThread(); }); });
    while (WaitForSingleObject(worker.Handle(), 0) != WAIT_OBJECT_0) WaitThreadPumping(worker.Handle());
    EXPECT_TRUE(ranOnMain);

    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    static bool ticked = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ticked = true; });
    WaitThreadPumping(never);  // only the tick ends this step
    EXPECT_TRUE(ticked);
    KillTimer(nullptr, timer);
    CloseHandle(never);
    MSG left;
    EXPECT_TRUE(PeekMessageW(&left, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE)) << "a silent step handles it";
    SetSilent(false);
}

TEST(WaitThreadPumping, InteractiveStepsHandleMessagesAndCalls) {
    SetSilent(false);
    ProcessPendingMessages();
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 7, 0, 0);
    WaitThreadPumping(nullptr);
    MSG left;
    EXPECT_FALSE(PeekMessageW(&left, nullptr, WM_USER + 7, WM_USER + 7, PM_NOREMOVE)) << "one step handles it";

    std::atomic<int> calls{0};
    TWorker worker([&] { RunOnMainThread([&] { ++calls; }); });
    while (WaitForSingleObject(worker.Handle(), 0) != WAIT_OBJECT_0) WaitThreadPumping(worker.Handle());
    EXPECT_EQ(calls, 1);
}
