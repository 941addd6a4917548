#include "engine/core/ScriptVariables.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/Processes.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/ThreadProgress.h"
#include "interpreter/LightModeSetup.h"
#include "tests/MessagePumping.h"
#include "tests/engine/PendingRestartOperations.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestLinks.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/workers/helpers/ExitCodeHold.h"
#include "workers/Watchdog.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

namespace kf::test {
namespace {

std::wstring ExitCodeProgram() { return std::wstring(KF_WORKERS_FIXTURES) + L"\\ExitCode.exe"; }

std::wstring CurrentFolder() { return std::filesystem::current_path().wstring(); }

TEST(LaunchCommands, RunProgramGivesTheExitCode) {
    struct Case {
        std::wstring program, parameters, wait, expected;
    };
    const Case cases[] = {
        {ExitCodeProgram(), L"7", L"TRUE", L"7"},
        {ExitCodeProgram(), L"7", L"FALSE", L"259"},  // held running
        {ExitCodeProgram() + L".missing", L"", L"TRUE", L"-1"},
    };
    for (const Case& c : cases) {
        std::optional<TExitCodeHold> hold;
        if (c.wait == L"FALSE") hold.emplace();
        TScriptRunner runner;
        const std::wstring before = CurrentFolder();
        runner.RunLines({{L"Run Program", {c.program, L"TRUE", c.parameters, c.wait, L"RESULT"}}});
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), c.expected) << c.parameters;
        EXPECT_EQ(CurrentFolder(), before);
    }
}

TEST(LaunchCommands, CancelledRunReportsMinus314AndGoesOn) {
    const std::wstring before = CurrentFolder();
    WorkerWatchdogs().traTimer.SetInterval(50);
    TExitCodeHold hold;  // the program runs until the cancel has been handled
    TScriptRunner runner;
    runner.RunLines({
        {L"Set Variable", {L"ABORTONERROR", L"FALSE"}},
        {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
        {L"Run Program", {ExitCodeProgram(), L"TRUE", L"7", L"TRUE", L"RESULT"}},
        {L"Set Variable", {L"AFTER", L"yes"}},
    });
    hold.Release();
    WorkerWatchdogs().traTimer.SetInterval(TWatchdog::kDefaultInterval);
    // The abandoned worker runs on. Wine's shell moves the process's current
    // folder while it starts a program, and puts back what it found, which
    // may be the program's folder still: wait for the worker, then restore.
    // Its end is handed to this thread, so the wait serves it.
    HANDLE worker = RunAppWorker.Thread->Handle();
    while (WaitForSingleObject(worker, 0) == WAIT_TIMEOUT) WaitThreadPumping(worker);
    SetCurrentDirectoryW(before.c_str());
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"-314");
    EXPECT_EQ(TScriptRunner::Var(L"ABORTEDONERROR"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
    ASSERT_EQ(runner.Host.Boxes.size(), 1u);
    EXPECT_EQ(runner.Host.Boxes[0].Text, L"Setup cancelled");
}

// The program starts in the given folder (it finds its marker file there
// only); the engine's own current folder is the same before and after.
TEST(LaunchCommands, RunProgramAsStartsInTheWorkingFolder) {
    TempDir folder;
    WriteBytes(folder / L"marker.txt", "x");
    TScriptRunner runner;
    const std::wstring before = CurrentFolder();
    runner.RunLines({{L"Run Program As", {ExitCodeProgram(), folder.Path(), L"exists:marker.txt", L"1", L"", L"",
                                          L"", L"RESULT", L"TRUE", L""}},
                     {L"Run Program As", {ExitCodeProgram(), L"", L"exists:marker.txt", L"1", L"", L"", L"",
                                          L"ELSEWHERE", L"TRUE", L""}}});
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"0");
    EXPECT_EQ(TScriptRunner::Var(L"ELSEWHERE"), L"1");
    EXPECT_EQ(CurrentFolder(), before);
}

// Wine starts an elevated program like any other; not waiting gives 0 once
// it started.
TEST(LaunchCommands, ElevatedRunNotWaitedForGivesZero) {
    TExitCodeHold hold;
    TScriptRunner runner;
    runner.RunLines({{L"Run Program As", {ExitCodeProgram(), L"", L"7", L"1", L"$VRYN_UACEX$", L"", L"",
                                          L"RESULT", L"FALSE", L""}}});
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"0");
}

// The event that lets the light-mode child below end; its name reaches the
// child through the environment it inherits.
constexpr wchar_t kChildEventVariable[] = L"KF_LIGHT_MODE_CHILD_EVENT";

// Started as the light-mode setup below (this program with a filter as its
// command line): still running when the command that did not wait returns,
// it ends when the test has seen that return.
TEST(LightModeChild, DISABLED_RunsUntilItsCommandReturned) {
    wchar_t name[MAX_PATH] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(kChildEventVariable, name, MAX_PATH));
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, name);
    ASSERT_NE(go, nullptr);
    WaitForSingleObject(go, kFaultBoundMs);
    CloseHandle(go);
}

// The event that lets the light-mode child go, named to it through the
// environment it inherits.
class TChildRelease {
public:
    TChildRelease()
        : name_(L"KestrelforgeLightModeChild-" + std::to_wstring(GetCurrentProcessId())),
          event_(CreateEventW(nullptr, TRUE, FALSE, name_.c_str())) {
        SetEnvironmentVariableW(kChildEventVariable, name_.c_str());
    }
    ~TChildRelease() { SetEnvironmentVariableW(kChildEventVariable, nullptr); }
    void Release() { SetEvent(event_.Get()); }

private:
    std::wstring name_;
    UniqueHandle event_;
};

class LightModeSetupTest : public testing::Test {
protected:
    // The user's setup file, and the library beside it when Existing is set.
    void SetUp() override { WriteBytes(setup_, "light-mode data"); }

    void Run(const std::wstring& parameters, bool wait) {
        runner_.RunLines({{L"Run Light Mode Setup", {setup_, L"RESULT", parameters, wait ? L"TRUE" : L"FALSE"}}});
    }
    void ExpectUserFilesBack() {
        EXPECT_EQ(ReadBytes(setup_), "light-mode data");
        EXPECT_FALSE(FileExists(setup_ + L".nox"));
    }

    TempDir folder_;
    std::wstring setup_ = folder_ / L"light.exe";
    TScriptRunner runner_;
};

TEST_F(LightModeSetupTest, WaitedSetupGivesItsCodeAndEverythingIsPutBack) {
    Run(L"--gtest_filter=NoSuchTest.Anywhere", true);
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"0");
    ExpectUserFilesBack();
    EXPECT_FALSE(FileExists(folder_ / L"zov.lib"));  // the copy it placed is gone
}

TEST_F(LightModeSetupTest, SetupNotWaitedForIsPutBackWhenItEnds) {
    WriteBytes(folder_ / L"zov.lib", "the user's own library");
    // The script's next line, a page, lets the child go: the command that
    // started it has returned by then, and the run's end waits for it.
    TChildRelease release;
    runner_.Pages.OnShow = [&](const std::wstring&) { release.Release(); };
    runner_.RunLines({{L"Run Light Mode Setup",
                       {setup_, L"RESULT",
                        L"--gtest_also_run_disabled_tests --gtest_filter=LightModeChild.DISABLED_RunsUntilItsCommandReturned",
                        L"FALSE"}},
                      {L"Display Dialog", {L"releasing", L"", L"TRUE", L"", L"", L""}}});
    EXPECT_EQ(runner_.Pages.Shown.size(), 1u);
    // The run ended only after the setup did and its file was put back.
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"259");
    ExpectUserFilesBack();
    EXPECT_EQ(ReadBytes(folder_ / L"zov.lib"), "the user's own library");
}

// The user's file cannot get its name back once the setup ended (the test
// holds it open without letting it be renamed): it stays under ".nox", the
// joined file is gone, and the trace says where the user's file is.
TEST_F(LightModeSetupTest, AFileThatCannotGetItsNameBackStaysAndTheTraceSaysSo) {
    HANDLE held = INVALID_HANDLE_VALUE;
    TChildRelease release;
    runner_.Pages.OnShow = [&](const std::wstring&) {
        held = CreateFileW((setup_ + L".nox").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
        release.Release();
    };
    runner_.RunLines({{L"Run Light Mode Setup",
                       {setup_, L"RESULT",
                        L"--gtest_also_run_disabled_tests --gtest_filter=LightModeChild.DISABLED_RunsUntilItsCommandReturned",
                        L"FALSE"}},
                      {L"Display Dialog", {L"releasing", L"", L"TRUE", L"", L"", L""}}});
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(held);
    EXPECT_FALSE(FileExists(setup_));
    EXPECT_EQ(ReadBytes(setup_ + L".nox"), "light-mode data");
    const std::wstring line = L"Run Light Mode Setup: \"" + setup_ + L"\" cannot get its name back (";
    const std::wstring stays = L"); the user's file stays as \"" + setup_ + L".nox\"";
    std::vector<std::wstring> trace = runner_.TraceLines();
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [&](const std::wstring& l) {
        return l.find(line) != std::wstring::npos && l.find(stays) != std::wstring::npos;
    }));
}

constexpr wchar_t kReleaseEvent[] = L"KfLightModeChildRelease";

// Started as the light-mode setup below: runs until the test releases it.
TEST(LightModeChild, DISABLED_RunsUntilReleased) {
    UniqueHandle release(OpenEventW(SYNCHRONIZE, FALSE, kReleaseEvent));
    if (release) WaitForSingleObject(release.Get(), 120000);
}

// The entries added to the restart's list of moves since it held Before.
std::vector<std::wstring> AddedRestartOperations(const std::wstring& before) {
    const std::wstring now = PendingRestartOperations();
    std::vector<std::wstring> entries;
    // Both texts end in the list's final null; what was added starts there.
    for (size_t at = before.empty() ? 0 : before.size() - 1; at + 1 < now.size();) {
        const size_t end = now.find(L'\0', at);
        entries.push_back(now.substr(at, end - at));
        at = end + 1;
    }
    return entries;
}

// A setup still running when the run ends does not hold the run up: the
// trace names it, and the next restart deletes the joined file and the
// library placed beside it and gives the user's file its name back.
TEST_F(LightModeSetupTest, SetupOutlivingTheRunIsLeftToTheRestart) {
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, kReleaseEvent));
    const std::wstring pendingBefore = PendingRestartOperations();
    const DWORD bound = SetLightModeRestoreBound(0);
    Run(L"--gtest_also_run_disabled_tests --gtest_filter=LightModeChild.DISABLED_RunsUntilReleased", false);
    SetLightModeRestoreBound(bound);
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"259");
    EXPECT_EQ(ReadBytes(setup_ + L".nox"), "light-mode data");
    const std::wstring line = L"Run Light Mode Setup: \"" + setup_ +
                              L"\" still runs at the end of the run; the next restart puts the user's file back";
    std::vector<std::wstring> trace = runner_.TraceLines();
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                            [&](const std::wstring& l) { return l.find(line) != std::wstring::npos; }));
    const std::wstring nt = L"\\??\\";
    EXPECT_EQ(AddedRestartOperations(pendingBefore),
              (std::vector<std::wstring>{nt + setup_, L"", nt + folder_ / L"zov.lib", L"", nt + setup_ + L".nox",
                                         nt + setup_}));
    SetPendingRestartOperations(pendingBefore);

    // The setup ends; the test puts the files back itself.
    UniqueHandle child(OpenProcess(SYNCHRONIZE, FALSE, FindProcessId(L"light.exe")));
    ASSERT_TRUE(child.Get());
    SetEvent(release.Get());
    EXPECT_EQ(WaitForSingleObject(child.Get(), kFaultBoundMs), WAIT_OBJECT_0);
    EXPECT_TRUE(DeleteFileW(setup_.c_str()));
    MoveFileW((setup_ + L".nox").c_str(), setup_.c_str());
    ExpectUserFilesBack();
}

TEST_F(LightModeSetupTest, FileThatCannotBeJoinedGivesMinusOneAndStaysAsItWas) {
    WriteBytes(setup_ + L".nox", "left by an earlier run");
    Run(L"", true);
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"-1");
    EXPECT_EQ(ReadBytes(setup_), "light-mode data");
    EXPECT_EQ(ReadBytes(setup_ + L".nox"), "left by an earlier run");
    EXPECT_FALSE(FileExists(folder_ / L"zov.lib"));
}

// The request's error reaches the result variable, whose "$" marks are
// stripped: a computer that does not answer, and this computer refusing to
// start a program that does not exist (the method's "ReturnValue").
TEST(LaunchCommands, RemoteRunProgramReportsTheRequestsError) {
    const struct {
        std::wstring Program, User, Password, Computer, Expected;
    } cases[] = {
        {ExitCodeProgram(), L"someone", L"secret", L"\\\\no-such-host.invalid", L""},
        {ExitCodeProgram() + L".missing", L"", L"", L"", L"ReturnValue "},
    };
    for (const auto& c : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Remote Run Program", {c.Program, L"0", c.User, c.Password, c.Computer, L"$REMOTE$"}}});
        std::wstring error = TScriptRunner::Var(L"REMOTE");
        EXPECT_NE(error, L"") << c.Computer;
        EXPECT_NE(error, L"<absent>") << c.Computer;
        EXPECT_NE(error.find(c.Expected), std::wstring::npos) << error;
    }
}

// Without a computer name the request goes to this computer, which runs
// the command line.
TEST(LaunchCommands, RemoteRunProgramStartsTheProcess) {
    TempDir folder;
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    TScriptRunner runner;
    runner.RunLines({{L"Remote Run Program", {std::wstring(system) + L"\\cmd.exe", L"/c echo x> " + (folder / L"out.txt"),
                                              L"", L"", L"", L"RESULT"}}});
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"");
    EXPECT_TRUE(WaitForFolderChange(folder.Path(), [&] { return FileExists(folder / L"out.txt"); }));
}

}  // namespace
}  // namespace kf::test
