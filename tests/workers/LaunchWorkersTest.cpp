#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/ScriptVariables.h"
#include "engine/core/VariableManager.h"
#include "tests/workers/helpers/ExitCodeHold.h"
#include "workers/RunAppThread.h"
#include "workers/RunAsThread.h"
#include "workers/SleepThread.h"
#include "workers/WorkerWait.h"
#include "workers/WorkerWatchdogs.h"

namespace kf {
namespace {

const std::wstring kExitCode = std::wstring(KF_BUILT_FIXTURES) + L"\\ExitCode.exe";

template <typename Worker>
void RunWorker(TWorkerSlot& slot, TWatchdog& watchdog) {
    slot.Start(std::make_shared<Worker>());
    WaitForWorker(slot, watchdog);
}

class LaunchTest : public testing::Test {
protected:
    void SetUp() override { SetCancelled(false); }
    void TearDown() override { SetCancelled(false); }
    static void SetCancelled(bool cancelled) { GlobalVariables().SetItem(L"VRYN_IsCancelled", BoolToText(cancelled)); }
};

struct RunAppCase {
    std::wstring file;
    std::wstring parameters;
    bool wait;
    int32_t exitCode;
};

// A program not waited for is held running until the case is done.
TEST_F(LaunchTest, RunAppGivesTheExitCodeOfTheProgram) {
    const RunAppCase cases[] = {
        {kExitCode, L"7", true, 7},
        {kExitCode, L"7", false, 259},  // still running
        {kExitCode, L"exists:ExitCode.exe", true, 0},  // started in its own folder
        {std::wstring(KF_BUILT_FIXTURES) + L"\\NoSuchProgram.exe", L"", true, -1},
    };
    for (const RunAppCase& c : cases) {
        std::optional<test::TExitCodeHold> hold;
        if (!c.wait) hold.emplace();
        RunAppFile = c.file;
        RunAppParameters = c.parameters;
        RunAppHidden = true;
        RunAppWait = c.wait;
        RunWorker<TRunApp>(RunAppWorker, WorkerWatchdogs().traTimer);
        EXPECT_EQ(RunAppExitCode, c.exitCode) << c.parameters;
    }
}

// The cancel wakes the sleep itself: it ends long before the watchdog
// would abandon it.
TEST_F(LaunchTest, ACancelledSleepEndsBeforeItsWatchdogTicks) {
    SetCancelled(true);
    SleepMilliseconds = 20000;
    ULONGLONG start = GetTickCount64();
    RunWorker<TSleep>(SleepWorker, WorkerWatchdogs().sTimer);
    EXPECT_TRUE(SleepWorker.Finished);
    EXPECT_LT(GetTickCount64() - start, TWatchdog::kDefaultInterval);
}

TEST_F(LaunchTest, RunAsLaunchFormsAndTheirResults) {
    struct Case {
        std::wstring user;
        std::wstring parameters;
        bool wait;
        int32_t exitCode;
    };
    const Case cases[] = {
        {L"", L"env:KF_CODE", true, 42},  // the given environment, not the setup's
        {std::wstring(kRunDeElevated), L"env:KF_CODE", true, 42},  // not elevated: started plainly
        {L"", L"env:KF_CODE", false, 259},  // held running
        {std::wstring(kRunElevated), L"5", false, 0},  // 0 once the shell took it
        {L"nobody", L"5", true, kRunAsCreateFailed},  // wrong password
    };
    for (const Case& c : cases) {
        std::optional<test::TExitCodeHold> hold;
        if (!c.wait) hold.emplace();
        RunAsFile = kExitCode;
        RunAsParameters = c.parameters;
        RunAsFolder = L"";
        RunAsUser = c.user;
        RunAsPassword = L"secret";
        RunAsEnvironment = L"KF_CODE=42\r\nOTHER=1" + (hold ? L"\r\n" + hold->Variable() : L"");
        RunAsWait = c.wait;
        RunAsShow = 1;
        RunWorker<TRunAs>(RunAsWorker, WorkerWatchdogs().traxTimer);
        EXPECT_EQ(RunAsExitCode, c.exitCode) << c.user;
        EXPECT_EQ(RunAsPassword, L"") << "taken and cleared by the worker";
    }
}

TEST(RunAsHelpers, EnvironmentBlockAndShowCommand) {
    EXPECT_EQ(BuildEnvironmentBlock(L"A=1\r\nB=2"), std::wstring(L"A=1\0B=2\0\0", 9));
    EXPECT_EQ(BuildEnvironmentBlock(L"A=1\r\n\r\nB=2\r\n"), std::wstring(L"A=1\0B=2\0\0", 9));
    EXPECT_EQ(BuildEnvironmentBlock(L""), L"");
    const int expected[] = {SW_SHOW, SW_HIDE, SW_MAXIMIZE, SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE, SW_SHOW};
    for (int mode = 0; mode < 6; ++mode) EXPECT_EQ(ShowCommandOf(mode), expected[mode]) << mode;
}

}  // namespace
}  // namespace kf
