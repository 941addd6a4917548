// "Install Assembly" from scripts: assemblies copied into a folder, or
// installed into the global assembly cache through a recording cache (Wine
// has none), with the product as install reference; the rollback removes
// them again. Without a framework the installation fails through the
// error policy.
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/LibFusion.h"
#include "engine/platform/LongPath.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/services/RecordingAssemblyCache.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/workers/RecordedWhenMade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kf::test {
namespace {

class AssemblyCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = dir / L"data\\";
        ForceDirectoriesLongPath(data + L"bin");
        WriteBytes(data + L"bin\\Kf.Lib.dll", "assembly");
        logBase = dir / L"logs\\P";
        ForceDirectoriesLongPath(dir / L"logs");
        ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
        PendingNativeLog().Clear();
        recordingCache.Clear();
        SetSilent(true);
        runner.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-ASSEMBLY-PRODUCT}";
            for (const wchar_t* line : {L"A1", L"NEWHEADER", L"bin\\Kf.Lib.dll", L"Kf.Lib, Version=1.0.0.0"})
                values.PayloadHeaders.Add(line);
            for (int line = 0; line < 12; ++line) {
                values.CommandHeaders.Add(L"A1");
                values.CommandHeaders.Add(std::to_wstring(line));
            }
        };
    }
    void TearDown() override {
        SetCreateAssemblyCache(nullptr);
        SetSilent(false);
        PendingNativeLog().Clear();
    }
    // Parameters: not used, into the cache (flag), target folder.
    std::vector<TLine> Lines(const wchar_t* intoCache, const wchar_t* errors = L"ABORT") const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"NATIVE_ERROR", errors}},
                {L"Set Variable", {L"NATIVE_LOGGING", logBase}},
                {L"Set Variable", {L"NATIVE_OVERWRITE_OLDER", L"true"}},
                {L"Set Variable", {L"DATADIR", data}},
                {L"Install Assembly", {L"", intoCache, dir / L"app"}},
                {L"Set Variable", {L"AFTER", L"reached"}}};
    }
    static TLine Failing() { return {L"Write Registry", {L"", L"7", L"Software\\Kf", L"Bad", L"x", L"TRUE", L""}}; }

    TempDir dir;
    std::wstring data, logBase;
    TScriptRunner runner;
};

TEST_F(AssemblyCommandsTest, TheCacheInstallsWithTheProductAsReferenceAndTheRollbackRemoves) {
    SetCreateAssemblyCache(CreateRecordingCache);
    std::vector<TLine> lines = Lines(L"TRUE");
    lines.push_back(Failing());
    runner.RunLines(lines);

    ASSERT_EQ(recordingCache.Calls.size(), 2u);
    const auto& install = recordingCache.Calls[0];
    EXPECT_EQ(install.Kind, L"install");
    EXPECT_EQ(install.Target, data + L"bin\\Kf.Lib.dll");
    EXPECT_EQ(install.Flags, DWORD(IASSEMBLYCACHE_INSTALL_FLAG_FORCE_REFRESH));  // "NATIVE_OVERWRITE_OLDER" in any case
    const auto& uninstall = recordingCache.Calls[1];
    EXPECT_EQ(uninstall.Kind, L"uninstall");
    EXPECT_EQ(uninstall.Target, L"Kf.Lib, Version=1.0.0.0");
    for (const auto& call : recordingCache.Calls) {
        EXPECT_TRUE(call.Referenced && call.OpaqueScheme) << call.Kind;
        EXPECT_EQ(call.Identifier, L"{KF-ASSEMBLY-PRODUCT}");
        EXPECT_EQ(call.Data, L"Kestrelforge");
    }
    EXPECT_FALSE(IsExistingFile(dir / L"app\\Kf.Lib.dll"));
}

// A run given up while the cache installs the assembly (stalled in it)
// writes the undo entries it keeps in memory: the product's reference is
// recorded before the cache takes it.
TEST_F(AssemblyCommandsTest, TheCachesReferenceIsRecordedBeforeItIsTaken) {
    SetCreateAssemblyCache(CreateRecordingCache);
    TRecordedWhenMade look([] { return !recordingCache.Calls.empty(); }, L"Remove Assembly", L"Kf.Lib");
    runner.RunLines(Lines(L"TRUE"));
    EXPECT_TRUE(look.Made);
    EXPECT_FALSE(look.MadeUnrecorded);
}

TEST_F(AssemblyCommandsTest, OutsideTheCacheTheAssemblyIsCopiedAndRolledBack) {
    std::vector<TLine> lines = Lines(L"FALSE");
    lines.push_back({L"Does File/Folder Exist", {L"COPIED", dir / L"app\\Kf.Lib.dll"}});
    lines.push_back(Failing());
    runner.RunLines(lines);
    EXPECT_EQ(TScriptRunner::Var(L"COPIED"), L"TRUE");
    EXPECT_FALSE(IsExistingFile(dir / L"app\\Kf.Lib.dll"));
}

// Wine has no .NET Framework, and a cache can refuse an assembly: either
// way the installation fails through the error policy and leaves nothing
// to remove.
TEST_F(AssemblyCommandsTest, AFailedInstallationIsAnError) {
    for (bool recording : {false, true}) {
        recordingCache.Calls.clear();
        recordingCache.Result = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
        SetCreateAssemblyCache(recording ? CreateRecordingCache : nullptr);
        runner.RunLines(Lines(L"TRUE", L"IGNORE"));
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"reached");
        EXPECT_TRUE(runner.TraceHas(L"GAC: Kf.Lib, Version=1.0.0.0")) << recording;
        EXPECT_FALSE(runner.TraceHas(L"< GAC: Kf.Lib")) << recording;
        EXPECT_EQ(recordingCache.Calls.size(), recording ? 1u : 0u);
    }
}

}  // namespace
}  // namespace kf::test
