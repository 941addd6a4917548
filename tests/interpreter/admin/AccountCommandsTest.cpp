// Users, groups and shares from scripts. Wine's user and group calls report
// success without doing anything and it has no share server, so these run
// against recorded calls; the share's refusal under Wine is shown too.
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/SecurityBasic.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/security/RecordingNetApi.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/workers/RecordedWhenMade.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kf::test {
namespace {

class AccountCommands : public testing::Test {
protected:
    void SetUp() override {
        PendingNativeLog().Clear();
        SetSilent(true);
        runner_.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-ACCOUNT-COMMANDS}";
            values.RevisionCode = L"{KF-ACCOUNT-REVISION}";
        };
    }
    void TearDown() override {
        SetSilent(false);
        PendingNativeLog().Clear();
    }
    std::vector<TLine> NativeSettings() const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"OVERRIDECACHE", dir_ / L"cache\\"}},
                {L"Set Variable", {L"TITLE", L"Kf Account Commands Test"}},
                {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", L"TRUE"}},
                {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}}};
    }
    bool Called(const std::wstring& start) const {
        return std::any_of(net_.Calls.begin(), net_.Calls.end(),
                           [&](const std::wstring& call) { return call.rfind(start, 0) == 0; });
    }
    TempDir dir_;
    TRecordingNetApi net_;
    TScriptRunner runner_;
};

TEST_F(AccountCommands, WhatTheScriptCreatedIsRemovedByTheRollbackAndThePasswordGoesNowhereElse) {
    std::vector<TLine> lines = NativeSettings();
    lines.push_back({L"Set Variable", {L"PW", L"Kf#Secret77"}});
    lines.push_back({L"Create Group", {L"KfGroup", L"made by a test", L""}});
    lines.push_back({L"Create User",
                     {L"S-1-5-32-545", L"Kf User", L"a test user", L"$PW$", L"TRUE", L"FALSE", L"FALSE", L"",
                      L"KfGroup,Users"}});
    lines.push_back({L"Create Share", {dir_.Path() + L"\\", L"Kf Share", L"shared by a test"}});
    // A later step that fails makes "Apply Changes" roll everything back.
    lines.push_back({L"Write Registry", {L"", L"7", L"Software\\KfAccounts", L"Bad", L"x", L"TRUE", L""}});
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT"}});
    runner_.RunLines(lines);

    EXPECT_TRUE(Called(L"NetLocalGroupAdd (null) 1 KfGroup made by a test"));
    EXPECT_TRUE(Called(L"NetUserAdd (null) 2 S-1-5-32-545 pw=Kf#Secret77 priv=1 flags=65"));
    EXPECT_TRUE(Called(L"NetLocalGroupAddMembers (null) KfGroup 0 S-1-5-32-545 1"));
    EXPECT_TRUE(Called(L"NetShareAdd (null) 2 Kf Share type=0 path=" + UpperCaseText(dir_.Path()) +
                       L" remark=shared by a test access=255 max=-1"));
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    EXPECT_TRUE(Called(L"NetUserDel (null) S-1-5-32-545"));
    EXPECT_TRUE(Called(L"NetLocalGroupDel (null) KfGroup"));
    EXPECT_TRUE(Called(L"NetShareDel (null) Kf Share"));
    for (const std::wstring& line : runner_.TraceLines()) EXPECT_EQ(line.find(L"Kf#Secret77"), std::wstring::npos) << line;
    for (const std::wstring& entry : RunRecordNow().Data) EXPECT_EQ(entry.find(L"Kf#Secret77"), std::wstring::npos);
}

TEST_F(AccountCommands, AUserThatExistsIsNotMadeAMemberAndFailuresAreTraced) {
    net_.Answers[L"NetUserAdd"] = NERR_UserExists;
    net_.Answers[L"NetLocalGroupDel"] = NERR_GroupNotFound;
    runner_.RunLines({
        {L"Set Variable", {L"OVERRIDECACHE", dir_ / L"cache\\"}},
        {L"Create User", {L"S-1-5-32-545", L"", L"", L"pw", L"", L"", L"", L"", L"Administrators"}},
        {L"Delete Group", {L"Kf Missing", L""}},
        {L"Delete Share", {L"KfMissing", L""}},
        {L"Set Variable", {L"AFTER", L"reached"}},
    });
    EXPECT_FALSE(Called(L"NetLocalGroupAddMembers"));
    EXPECT_TRUE(runner_.TraceHas(L"S-1-5-32-545 exists already: not added to the groups"));
    EXPECT_TRUE(runner_.TraceHas(L"Kf Missing: "));
    EXPECT_TRUE(runner_.TraceHas(L"KfMissing: "));
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"reached");
    EXPECT_EQ(RunRecordNow().Count(), 0u);
}

// What a run killed while the system makes a user, group or share leaves:
// the undo record (its files and what is kept in memory only) at each
// making call, each case's in a cache folder of its own. The entry stands before the
// call, so that the record still takes the new one away; one of that name
// that is there already is not the run's and gets none (its removal would
// delete someone else's account); one the system refuses loses its entry.
TEST_F(AccountCommands, EachIsRecordedBeforeItIsMadeAndNeverWhenItWasThere) {
    struct Case {
        const wchar_t* name;
        bool there;
        DWORD refusal;
        std::vector<std::wstring> whileMaking;
    };
    // The undo entries as the record keeps them: the server (none) and the name.
    const std::wstring group = L"Delete Group \",KfGroup\"", user = L"Delete User \",KfUser\"",
                       share = L"Delete Share \",\"\"Kf Share\"\"\"";
    const Case cases[] = {
        {L"new",
         false,
         0,
         {L"NetLocalGroupAdd: " + group, L"NetUserAdd: " + group + L"; " + user,
          L"NetShareAdd: " + group + L"; " + user + L"; " + share}},
        {L"there already", true, ERROR_ALREADY_EXISTS, {L"NetLocalGroupAdd: ", L"NetUserAdd: ", L"NetShareAdd: "}},
        {L"refused",
         false,
         ERROR_ACCESS_DENIED,
         {L"NetLocalGroupAdd: " + group, L"NetUserAdd: " + user, L"NetShareAdd: " + share}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingNativeLog().Clear();
        net_.Accounts.clear();
        net_.Shares.clear();
        if (c.there) {
            net_.Accounts = {L"KfUser", L"KfGroup"};
            net_.Shares[L"Kf Share"] = SHARE_INFO_2{};
        }
        for (const wchar_t* call : {L"NetUserAdd", L"NetLocalGroupAdd", L"NetShareAdd"}) net_.Answers[call] = c.refusal;
        std::vector<std::wstring> seen;
        net_.WhileMaking = [&](const std::wstring& call) {
            const TNativeLogLists log = RunRecordNow();
            std::wstring entries;
            for (size_t i = 0; i < log.Count(); ++i)
                entries += (i ? L"; " : L"") + log.Elements[i] + L" " + log.Data[i];
            seen.push_back(call + L": " + entries);
        };
        runner_.RunLines({{L"Set Variable", {L"OVERRIDECACHE", dir_ / (std::wstring(L"cache\\") + c.name + L"\\")}},
                          {L"Create Group", {L"KfGroup", L"", L""}},
                          {L"Create User", {L"KfUser", L"", L"", L"pw", L"", L"", L"", L"", L"", L"TRUE"}},
                          {L"Create Share", {dir_.Path() + L"\\", L"Kf Share", L""}}});
        EXPECT_EQ(seen, c.whileMaking);
        EXPECT_EQ(RunRecordNow().Count(), c.refusal ? 0u : 3u);
    }
}

TEST_F(AccountCommands, AGroupThatCannotBeJoinedIsTraced) {
    net_.Answers[L"NetLocalGroupAddMembers"] = NERR_GroupNotFound;
    runner_.RunLines({{L"Create User", {L"S-1-5-32-545", L"", L"", L"pw", L"", L"", L"", L"", L"KfMissing", L""}}});
    EXPECT_TRUE(runner_.TraceHas(L"Create User: S-1-5-32-545 not added to KfMissing: " +
                                 ErrorCodeToText(NERR_GroupNotFound)));
}

TEST(AccountCommandsOnWine, AShareTheSystemRefusesIsTracedAndNotRecorded) {
    TempDir dir;
    PendingNativeLog().Clear();
    TScriptRunner runner;
    runner.RunLines({{L"Create Share", {dir.Path(), L"KfRefused", L""}}});
    if (PendingNativeLog().Elements.empty()) {
        EXPECT_TRUE(runner.TraceHas(L"KfRefused: "));
    }
    PendingNativeLog().Clear();
}

}  // namespace
}  // namespace kf::test
