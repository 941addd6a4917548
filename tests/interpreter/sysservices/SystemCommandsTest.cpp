// "System Restore", "Check Computer" and "Find All Computers" against the
// system the tests run on: Wine has a System Restore library that refuses
// every point, WMI for this computer only, and no directory provider.
#include "engine/core/UniqueHandle.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/RemoteComputerCheck.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

// A refused restore point reports its failure, never a number; an end with
// a sequence text that is no number does nothing. (Wine's removal of a
// restore point is a stub that raises: no line here asks for one.)
TEST(SystemCommands, SystemRestoreUnderWine) {
    TScriptRunner runner;
    runner.RunLines({
        {L"System Restore", {L"TRUE", L"", L"$POINT$", L"Before $NAME$", L"0"}},
        {L"System Restore", {L"-1", L"", L"OTHER", L"", L"3"}},
        {L"System Restore", {L"FALSE", L"", L"", L"", L"", L"seventeen", L"TRUE"}},
        {L"System Restore", {L"FALSE", L"", L"", L"", L"", L"17", L"FALSE"}},
        {L"Set Variable", {L"AFTER", L"ran"}},
    });
    EXPECT_EQ(TScriptRunner::Var(L"POINT"), L"UNKNOWN");
    EXPECT_EQ(TScriptRunner::Var(L"OTHER"), L"UNKNOWN");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
}

TEST(SystemCommands, ARestorePointTypeThatIsNoNumberEndsTheRun) {
    TScriptRunner runner;
    EXPECT_EQ(runner.RunLines({{L"System Restore", {L"TRUE", L"", L"P", L"x", L"install"}}}).ExitCode, 11);
}

TEST(SystemCommands, CheckComputer) {
    TScriptRunner runner;
    runner.RunLines({
        {L"Set Variable", {L"HOST", L"."}},
        {L"Check Computer", {L"", L"$LOCAL$"}},
        {L"Check Computer", {L"$HOST$", L"DOT", L"5000"}},
        {L"Check Computer", {L"kf-no-such-host.invalid", L"REMOTE", L"5000"}},
    });
    EXPECT_EQ(TScriptRunner::Var(L"LOCAL"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"DOT"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"REMOTE"), L"FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"ABORTEDONERROR"), L"FALSE");
}

// A cancel ends the wait at once and follows the abort convention.
TEST(SystemCommands, ACancelEndsTheCheck) {
    TScriptRunner runner;
    runner.RunLines({
        {L"Set Variable", {L"ABORTONERROR", L"FALSE"}},
        {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
        {L"Check Computer", {L"kf-no-such-host.invalid", L"REMOTE", L"60000"}},
        {L"Set Variable", {L"AFTER", L"ran"}},
    });
    EXPECT_EQ(TScriptRunner::Var(L"REMOTE"), L"FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"ABORTEDONERROR"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
    ASSERT_EQ(runner.Host.Boxes.size(), 1u);
    EXPECT_EQ(runner.Host.Boxes[0].Text, L"Setup cancelled");
}

// A computer that never answers (a connection WMI holds for its own
// longest time) holds the run no longer than the line's time-out: the
// answer is "FALSE" and the script goes on, with the check left to end on
// its own thread.
HANDLE connectionRelease = nullptr;
bool HangingConnect(const std::wstring&) {
    WaitForSingleObject(connectionRelease, INFINITE);
    return true;
}

TEST(SystemCommands, AComputerThatNeverAnswersIsGivenUpAtTheTimeOut) {
    const UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    connectionRelease = release.Get();
    const TRemoteConnect former = SetRemoteConnect(HangingConnect);
    TScriptRunner runner;
    runner.RunLines({
        {L"Check Computer", {L"kf-silent-host", L"REMOTE", L"200"}},
        {L"Set Variable", {L"AFTER", L"ran"}},
    });
    SetRemoteConnect(former);
    SetEvent(release.Get());
    EXPECT_EQ(TScriptRunner::Var(L"REMOTE"), L"FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
    EXPECT_EQ(TScriptRunner::Var(L"ABORTEDONERROR"), L"FALSE");
}

TEST(SystemCommands, FindAllComputersOutsideADomain) {
    TScriptRunner runner;
    runner.RunLines({
        {L"Find All Computers", {L"$COMPUTERS$", L"TRUE", L"TRUE"}},
        {L"Find All Computers", {L"NAMED", L"FALSE", L"FALSE", L"", L"DC=example,DC=com", L"\\\\dc'01"}},
        {L"Set Variable", {L"AFTER", L"ran"}},
    });
    EXPECT_EQ(TScriptRunner::Var(L"COMPUTERS"), L"");
    EXPECT_EQ(TScriptRunner::Var(L"NAMED"), L"");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
}

}  // namespace
}  // namespace kf::test
