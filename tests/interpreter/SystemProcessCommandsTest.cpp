#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ChildProcess.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/workers/helpers/ExitCodeHold.h"
#include "workers/RestartThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kf::test {
namespace {

// The names of processes the test ends are its own: another test program
// running at the same time may start the launch fixture under its name.
TEST(SystemProcessCommands, TerminateProcessEndsOnlyTheNamedOnes) {
    TempDir folder;
    const std::wstring victimName = L"kfvictim" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring victim = folder.Path() + L"\\" + victimName;
    std::filesystem::copy_file(std::wstring(KF_WORKERS_FIXTURES) + L"\\ExitCode.exe", victim);
    TChild first(L"\"" + victim + L"\" 0 60000", TChild::TStart::Settled);
    TChild second(L"\"" + victim + L"\" 0 60000", TChild::TStart::Settled);
    ASSERT_TRUE(first.Started() && second.Started());

    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    const std::wstring ownName = std::filesystem::path(own).filename().wstring();
    TScriptRunner runner;
    runner.RunLines({{L"Terminate Process", {victimName + L"$NEWLINE$absent.exe$NEWLINE$" + ownName, L"ENDED"}}});
    EXPECT_EQ(TScriptRunner::Var(L"ENDED"), victimName) << "the engine's own process and absent names are not reported";
    EXPECT_TRUE(first.EndsWithin(5000));
    EXPECT_TRUE(second.EndsWithin(5000));
}

// Another program's window closes; a window of the engine's own never does.
TEST(SystemProcessCommands, TerminateProgramClosesAnotherProgramsWindow) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"KfOwnNotepadProbe";
    RegisterClassW(&windowClass);
    HWND own = CreateWindowW(windowClass.lpszClassName, L"Untitled - Notepad", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    TChild notepad(L"notepad.exe");
    ASSERT_TRUE(notepad.Started());
    ASSERT_TRUE(test::PumpMessagesUntil([] { return FindWindowW(L"Notepad", nullptr) != nullptr; }));

    TScriptRunner runner;
    runner.RunLines({{L"Terminate Program", {L"", L"Notepad"}}, {L"Terminate Program", {L"Notepad", L""}}});
    EXPECT_TRUE(notepad.EndsWithin(5000));
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_TRUE(IsWindow(own));
    DestroyWindow(own);
}

TEST(SystemProcessCommands, RegisterLibraryReportsTheOutcome) {
    const std::wstring registration = std::wstring(KF_ENGINE_FIXTURES) + L"\\registration\\";
    struct Case {
        std::wstring file, doRegister, expected;
    };
    const Case cases[] = {
        {registration + L"kfregserver.dll", L"TRUE", L"TRUE"},
        {registration + L"kfregserver.dll", L"FALSE", L"TRUE"},
        {registration + L"kfreghelper.dll", L"TRUE", L"FALSE"},  // no entry point
        {registration + L"missing.dll", L"TRUE", L"FALSE"},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    for (const Case& c : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Register Library", {c.file, c.doRegister, L"$RESULT$"}}});
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), c.expected) << c.file;
        EXPECT_EQ(std::filesystem::current_path(), before);
    }
}

// The server is the product's code: it gets none of the engine's handles.
// An inheritable pipe end stays open in a server that took it; the server
// is held alive until the test has looked.
TEST(SystemProcessCommands, RegisterLibraryStartsTheServerWithoutTheEnginesHandles) {
    const std::wstring server = std::wstring(KF_WORKERS_FIXTURES) + L"\\ExitCode.exe";
    TExitCodeHold hold;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE reading = nullptr, writing = nullptr;
    ASSERT_TRUE(CreatePipe(&reading, &writing, &inheritable, 0));

    TScriptRunner runner;
    runner.RunLines({{L"Register Library", {server, L"TRUE", L"$RESULT$"}}});
    CloseHandle(writing);
    const bool heldElsewhere = PeekNamedPipe(reading, nullptr, 0, nullptr, nullptr, nullptr) != FALSE;
    hold.Release();
    CloseHandle(reading);
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"TRUE");
    EXPECT_FALSE(heldElsewhere) << "the server inherited the engine's pipe";
}

// Records the Restart Manager calls and answers them as told.
class TRecordingRestartManager : public IRestartManager {
public:
    bool Present = true;
    DWORD RegisterAnswer = ERROR_SUCCESS, ShutdownAnswer = ERROR_SUCCESS;
    std::vector<std::wstring> Calls;
    std::vector<std::wstring> Files;

    bool Available() override { return Present; }
    DWORD StartSession(DWORD& session) override {
        session = 7;
        Calls.push_back(L"start");
        return ERROR_SUCCESS;
    }
    DWORD RegisterFiles(DWORD session, const std::vector<std::wstring>& files) override {
        Files = files;
        Calls.push_back(L"register " + std::to_wstring(session));
        return RegisterAnswer;
    }
    DWORD Shutdown(DWORD session, ULONG flags) override {
        Calls.push_back(L"shutdown " + std::to_wstring(session) + L" " + std::to_wstring(flags));
        return ShutdownAnswer;
    }
    DWORD Restart(DWORD session) override {
        Calls.push_back(L"restart " + std::to_wstring(session));
        return ERROR_SUCCESS;
    }
    DWORD EndSession(DWORD session) override {
        Calls.push_back(L"end " + std::to_wstring(session));
        return ERROR_SUCCESS;
    }
};

class RestartApplications : public ::testing::Test {
protected:
    void SetUp() override { SetRestartManager(&manager_); }
    void TearDown() override { SetRestartManager(nullptr); }

    TRecordingRestartManager manager_;
};

TEST_F(RestartApplications, ShutDownAndRestartHalves) {
    struct Case {
        const wchar_t* name;
        std::wstring shutDown, force, sessionBefore;
        bool present;
        DWORD registerAnswer, shutdownAnswer;
        std::vector<std::wstring> calls;
        std::wstring session;
    };
    const Case cases[] = {
        {L"only registered applications", L"TRUE", L"FALSE", L"", true, 0, 0,
         {L"start", L"register 7", L"shutdown 7 16"}, L"7"},
        {L"forced", L"TRUE", L"TRUE", L"", true, 0, 0, {L"start", L"register 7", L"shutdown 7 1"}, L"7"},
        {L"refused files", L"TRUE", L"FALSE", L"", true, 5, 0, {L"start", L"register 7", L"end 7"}, L"ERROR"},
        {L"failed shutdown brings back what it closed", L"TRUE", L"FALSE", L"", true, 0, 5,
         {L"start", L"register 7", L"shutdown 7 16", L"restart 7", L"end 7"}, L"ERROR"},
        {L"no Restart Manager", L"TRUE", L"FALSE", L"", false, 0, 0, {}, L"ERROR"},
        {L"restart", L"FALSE", L"FALSE", L"7", true, 0, 0, {L"restart 7", L"end 7"}, L"7"},
        {L"restart after a failed shutdown", L"FALSE", L"FALSE", L"ERROR", true, 0, 0, {}, L"ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager_ = TRecordingRestartManager();
        manager_.Present = c.present;
        manager_.RegisterAnswer = c.registerAnswer;
        manager_.ShutdownAnswer = c.shutdownAnswer;
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"SESSION", c.sessionBefore}},
                         {L"Restart Applications", {L"C:\\app\\a.dll$NEWLINE$C:\\app\\b.exe", c.shutDown, c.force,
                                                    L"", L"$SESSION$"}}});
        EXPECT_EQ(manager_.Calls, c.calls);
        EXPECT_EQ(TScriptRunner::Var(L"SESSION"), c.session);
    }
}

TEST_F(RestartApplications, RegistersFilesWithTheirVariablesExpanded) {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring system32 = std::wstring(windows) + L"\\System32\\";
    const std::wstring sysnative = std::wstring(windows) + L"\\sysnative\\";
    struct Case {
        std::wstring platform64;  // "Set 64 Bit Mode" parameter 3
        std::wstring expected;
    };
    const Case cases[] = {
        {L"FALSE", system32 + L"kf.dll"},
        {L"TRUE", Is64BitWindows(false) ? sysnative + L"kf.dll" : system32 + L"kf.dll"},
    };
    for (const Case& c : cases) {
        manager_ = TRecordingRestartManager();
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"SYSDIR", system32}},
                         {L"Set 64 Bit Mode", {L"FALSE", L"FALSE", c.platform64}},
                         {L"Restart Applications", {L"$SYSDIR$kf.dll$NEWLINE$C:\\app\\b.exe", L"TRUE", L"FALSE", L"",
                                                    L"SESSION"}}});
        EXPECT_EQ(manager_.Files, (std::vector<std::wstring>{c.expected, L"C:\\app\\b.exe"})) << c.platform64;
    }
}

// Wine's Restart Manager is what the system's call gives here; whatever it
// answers, the shutdown half leaves a session or "ERROR", and the restart
// half takes that back.
TEST(RestartApplicationsOnThisSystem, RoundTripThroughTheSystemsRestartManager) {
    TScriptRunner runner;
    runner.RunLines({{L"Restart Applications", {L"C:\\windows\\notepad.exe", L"TRUE", L"FALSE", L"", L"SESSION"}},
                     {L"Set Variable", {L"SHUTDOWN", L"$SESSION$"}},
                     {L"Restart Applications", {L"", L"FALSE", L"FALSE", L"", L"SESSION"}}});
    const std::wstring session = TScriptRunner::Var(L"SHUTDOWN");
    long long handle = 0;
    EXPECT_TRUE(session == L"ERROR" || TryTextToInt(session, handle)) << session;
    EXPECT_EQ(TScriptRunner::Var(L"SESSION"), session) << "the restart half writes nothing";
}

}  // namespace
}  // namespace kf::test
