#include "engine/core/NativeSettings.h"

#include "engine/core/ScriptVariables.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

void Set(const wchar_t* name, const wchar_t* value) { SetScriptVariable(name, value, L"test"); }

TEST(NativeSettings, SwitchesReadWholeValuesWithoutCase) {
    struct Case {
        const wchar_t* value;
        bool engine;
    } cases[] = {{L"true", true}, {L"TRUE", true}, {L"-1", false}, {L"1", false}, {L" TRUE", false}, {L"", false}};
    for (const auto& c : cases) {
        Set(L"NATIVE_ENGINE", c.value);
        EXPECT_EQ(IsNativeEngine(), c.engine) << c.value;
    }
}

TEST(NativeSettings, OverwriteAndErrorModes) {
    Set(L"NATIVE_OVERWRITE", L"aLwAyS");
    Set(L"NATIVE_OVERWRITE_OLDER", L"TRUE");
    auto overwrite = GetNativeOverwriteMode();
    EXPECT_TRUE(overwrite.Always && overwrite.Older && !overwrite.Never && !overwrite.Prompt);
    Set(L"NATIVE_OVERWRITE", L"yes");
    Set(L"NATIVE_OVERWRITE_OLDER", L"");
    overwrite = GetNativeOverwriteMode();
    EXPECT_TRUE(overwrite.Prompt && !overwrite.Older);

    Set(L"NATIVE_ERROR", L"Retry");
    auto error = GetNativeErrorMode();
    EXPECT_TRUE(error.Retry && !error.Abort && !error.Ignore && !error.Prompt);
    Set(L"NATIVE_ERROR", L"");
    EXPECT_TRUE(GetNativeErrorMode().Prompt);
}

// An install applied by an earlier run (a maintenance run loads that mark
// with the state) leaves the run's own changes to take back.
TEST(NativeSettings, RollbackIsOffOnlyForFalseOrAfterTheRunsOwnAppliedInstall) {
    for (const wchar_t* on : {L"", L"NO", L"TRUE"}) {
        Set(L"NATIVE_ROLLBACK", on);
        EXPECT_TRUE(IsNativeRollbackEnabled()) << on;
    }
    Set(L"NATIVE_ROLLBACK", L"false");
    EXPECT_FALSE(IsNativeRollbackEnabled());
    Set(L"NATIVE_ROLLBACK", L"TRUE");
    ApplyInstallCalled = true;
    EXPECT_TRUE(IsNativeRollbackEnabled());
    RunInstallCommitted = true;
    EXPECT_FALSE(IsNativeRollbackEnabled());
    ApplyInstallCalled = RunInstallCommitted = false;
}

TEST(NativeSettings, DeferredLineKeepsLineBreaksAsTokens) {
    DeferredCommandList().clear();
    AddDeferredCommandLine(L"a\r\nb");
    EXPECT_EQ(DeferredCommandList(), std::vector<std::wstring>{L"a$NEWLINE$b"});
    DeferredCommandList().clear();
}

}  // namespace
}  // namespace kf
