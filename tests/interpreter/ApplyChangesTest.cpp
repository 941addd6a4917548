// "Apply Changes" without the native engine and after queued operations
// that fail. The install and removal of a whole product run end to end
// with the demo package (tests/dialogs/DemoInstallTest.cpp).
#include "engine/LongPath.h"
#include "engine/NativeLog.h"
#include "engine/RegistryAccess.h"
#include "interpreter/ProductRegistration.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

TEST(ApplyChanges, WithoutTheNativeEngineNothingIsApplied) {
    TScriptRunner runner;
    runner.RunLines({{L"Apply Changes", {L"TRUE", L"RESULT"}}});
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    TScriptRunResult ended = runner.RunLines({{L"Apply Changes", {L"TRUE", L""}}, {L"Set Variable", {L"AFTER", L"ran"}}});
    EXPECT_EQ(ended.ExitCode, 11);
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
}

// A vital file missing from the sources fails the queued block: what it
// made is rolled back and the product is not registered.
TEST(ApplyChanges, AFailedQueuedInstallIsRolledBackAndNotRegistered) {
    TScriptRunner runner;
    TempDir dir;
    const std::wstring target = dir / L"app\\", cache = dir / L"cache\\";
    runner.ScriptValues = [](CompiledScriptValues& values) {
        values.ProductCode = L"{KF-APPLY-TEST}";
        values.RevisionCode = L"{KF-APPLY-REV}";
        values.ProductTitle = L"KF Apply Test";
        for (const wchar_t* line : {L"H1", L"NEWHEADER", L"missing.txt", L""}) values.PayloadHeaders.Add(line);
        values.CommandHeaders.Add(L"H1");
        values.CommandHeaders.Add(L"7");
    };
    PendingNativeLog().Clear();
    runner.RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                     {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", L"TRUE"}},
                     {L"Set Variable", {L"NATIVE_ERROR", L"IGNORE"}},
                     {L"Set Variable", {L"DATADIR", dir / L"data\\"}},
                     {L"Set Variable", {L"OVERRIDECACHE", cache}},
                     {L"Set Variable", {L"TARGETDIR", target}},
                     {L"Create Folder", {L"$TARGETDIR$made"}},
                     {L"Install Files", {L"*.*", L"", L"$TARGETDIR$", L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"",
                                         L"FALSE", L"FALSE", L"FALSE", L"FALSE"}},
                     {L"Apply Changes", {L"TRUE", L"RESULT"}}});
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    EXPECT_FALSE(IsExistingFolder(target + L"made"));
    EXPECT_FALSE(IsExistingFile(cache + L"{KF-APPLY-REV}\\instance.dat"));
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        EXPECT_FALSE(ReadRegistryText(root, std::wstring(kUninstallKey) + L"KF Apply Test", L"DisplayName"));
    PendingNativeLog().Clear();
}

}  // namespace
}  // namespace kf::test
