// The .NET commands from scripts. The framework's tools are reached through
// a recording stand-in (Wine has no .NET): their command lines, the
// reversing calls of a rollback and an uninstall, and a tool's failing exit
// code. Under Wine itself the missing framework fails through the error
// policy. "Remove Assemblies" reads the assemblies of a package made here;
// without the assembly-cache utilities in the engine it notes why in the
// trace and the script goes on.
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/DotNetTools.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/AssemblyPackage.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/interpreter/services/RecordingAssemblyCache.h"
#include "tests/workers/RecordedWhenMade.h"
#include "workers/NativeSpooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kf::test {
namespace {

// Every framework is installed under C:\fw; every tool ends with ExitCode.
class TRecordingDotNetTools : public IDotNetTools {
public:
    TRecordingDotNetTools() : previous_(SetDotNetTools(this)) {}
    ~TRecordingDotNetTools() override { SetDotNetTools(previous_); }

    std::vector<std::wstring> Calls;  // "program parameters"
    long ExitCode = 0;

    std::wstring FrameworkFolder(int index) override {
        constexpr const wchar_t* kFolders[] = {L"v1.1.4322", L"v2.0.50727", L"v4.0.30319", L"v4.0.30319"};
        return L"C:\\fw\\" + std::wstring(kFolders[index]) + L"\\";
    }
    long Run(const TDotNetToolCall& call) override {
        Calls.push_back(call.Program + L" " + call.Parameters);
        return ExitCode;
    }

private:
    IDotNetTools* previous_;
};

class DotNetCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        logBase = dir / L"logs\\P";
        ForceDirectoriesLongPath(dir / L"logs");
        ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
        PendingNativeLog().Clear();
        SetSilent(true);
    }
    void TearDown() override {
        SetSilent(false);
        PendingNativeLog().Clear();
    }
    std::vector<TLine> Start(const wchar_t* errors = L"ABORT") const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"NATIVE_ERROR", errors}},
                {L"Set Variable", {L"NATIVE_LOGGING", logBase}},
                {L"Set Variable", {L"TARGETDIR", dir.Path() + L"\\"}},
                {L"Set Variable", {L"LIB", lib}}};
    }
    static TLine Failing() { return {L"Write Registry", {L"", L"7", L"Software\\Kf", L"Bad", L"x", L"TRUE", L""}}; }

    TempDir dir;
    std::wstring logBase, lib = dir / L"Kf.Lib.dll";
    TScriptRunner runner;
};

// Parameters: assembly, framework version, code base (flag), type library.
TEST_F(DotNetCommandsTest, ToolsRunFromTheNamedFrameworkAndARollbackReversesThem) {
    TRecordingDotNetTools tools;
    std::vector<TLine> lines = Start();
    lines.push_back({L"Register Assembly", {L"$LIB$", L"4", L"TRUE", dir / L"Kf.Lib.tlb"}});
    lines.push_back({L"Generate Native Images", {L"$LIB$", L"2.0"}});
    lines.push_back({L"Generate Native Images", {L"$LIB$", L"1.1"}});
    lines.push_back({L"Run .NET Installer Class", {L"$LIB$", L""}});
    lines.push_back(Failing());
    runner.RunLines(lines);

    const std::wstring q = L"\"" + lib + L"\"", tlb = L" /tlb:\"" + dir / L"Kf.Lib.tlb" + L"\"";
    const std::wstring v4 = L"C:\\fw\\v4.0.30319\\", v2 = L"C:\\fw\\v2.0.50727\\", v11 = L"C:\\fw\\v1.1.4322\\";
    EXPECT_EQ(tools.Calls, (std::vector<std::wstring>{
                               v4 + L"RegAsm.exe " + q + L" /codebase" + tlb + L" /silent",
                               v2 + L"ngen.exe install " + q + L" /nologo /silent",
                               v11 + L"ngen.exe " + q,
                               v4 + L"InstallUtil.exe /LogFile= /LogToConsole=false " + q,
                               // the rollback, backwards
                               v4 + L"InstallUtil.exe /u /LogFile= /LogToConsole=false " + q,
                               v11 + L"ngen.exe /delete " + q,
                               v2 + L"ngen.exe uninstall " + q + L" /nologo /silent",
                               v4 + L"RegAsm.exe /unregister " + q + tlb + L" /silent",
                           }));
    EXPECT_TRUE(runner.TraceHas(v4 + L"RegAsm.exe " + q + L" /codebase" + tlb + L" /silent: exit code 0"));
}

// A run given up while a tool runs (stalled in it) writes the undo entries
// it keeps in memory: the tool's reversal stands before the tool runs.
TEST_F(DotNetCommandsTest, WhatAToolDoesIsRecordedBeforeItRuns) {
    TRecordingDotNetTools tools;
    TRecordedWhenMade look([&] { return !tools.Calls.empty(); }, L"Unregister Assembly", lib);
    std::vector<TLine> lines = Start();
    lines.push_back({L"Register Assembly", {L"$LIB$", L"4", L"FALSE", L""}});
    runner.RunLines(lines);
    EXPECT_TRUE(look.Made);
    EXPECT_FALSE(look.MadeUnrecorded);
}

TEST_F(DotNetCommandsTest, TheUninstallReversesWhatWasDone) {
    TRecordingDotNetTools tools;
    std::vector<TLine> lines = Start();
    lines.push_back({L"Register Assembly", {L"$LIB$", L"", L"FALSE", L""}});
    runner.RunLines(lines);
    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    EXPECT_EQ(tools.Calls.back(), L"C:\\fw\\v4.0.30319\\RegAsm.exe /unregister \"" + lib + L"\" /silent");
}

// A tool that fails, a framework version this engine does not know, and
// Wine's missing framework: each an error of the operation's policy, with
// nothing recorded to reverse.
TEST_F(DotNetCommandsTest, FailuresGoThroughTheErrorPolicy) {
    const struct {
        const wchar_t* Name;
        bool Recording;
        const wchar_t* Framework;
        const wchar_t* Trace;
    } cases[] = {
        {L"tool fails", true, L"4", L"/silent: exit code 100"},
        {L"unknown version", true, L"3.5", L"Kf.Lib.dll"},
        {L"no framework under Wine", false, L"4", L"Kf.Lib.dll"},
    };
    for (const auto& c : cases) {
        TRecordingDotNetTools tools;
        tools.ExitCode = 100;
        if (!c.Recording) SetDotNetTools(nullptr);
        PendingNativeLog().Clear();
        std::vector<TLine> lines = Start(L"IGNORE");
        lines.push_back({L"Register Assembly", {L"$LIB$", c.Framework, L"FALSE", L""}});
        lines.push_back({L"Set Variable", {L"AFTER", L"reached"}});
        runner.RunLines(lines);
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"reached") << c.Name;
        EXPECT_TRUE(runner.TraceHas(c.Trace)) << c.Name;
        EXPECT_FALSE(runner.TraceHas(L"< RegAsm.exe")) << c.Name;
        EXPECT_EQ(RunRecordNow().Count(), 0u) << c.Name;
    }
}

// The engine carries no assembly-cache utility (no such program comes with
// the system's packages): both extractions fail with their reason and the
// framework 1.1 utility is tried. Where it does not remove the assemblies
// the system's assembly cache does, without an install reference; an
// assembly it keeps, and its failure, are noted in the trace. Whatever they
// answer the script goes on. Under Wine itself (no framework) the cache is
// missing.
TEST_F(DotNetCommandsTest, RemoveAssembliesTriesTheUtilitiesThenTheCache) {
    const std::wstring gacutil = WindowsFolder() + L"Microsoft.NET\\Framework\\v1.1.4322\\gacutil.exe";
    const std::wstring lib = L"Kf.Lib,Version=1.0.0.0", other = L"Kf.Other,Version=2.0.0.0";
    const struct {
        const char* Name;
        long ExitCode;
        bool Recording;
        HRESULT Result;
        ULONG Disposition;
        std::wstring Kept;  // the note on the first assembly, empty for none
    } cases[] = {
        {"the utility removes them", 0, true, S_OK, 0, L""},
        {"the cache removes them", 1, true, S_OK, IASSEMBLYCACHE_UNINSTALL_DISPOSITION_ALREADY_UNINSTALLED, L""},
        {"the cache keeps them", 1, true, S_OK, IASSEMBLYCACHE_UNINSTALL_DISPOSITION_HAS_INSTALL_REFERENCES,
         lib + L": other installations hold references to it"},
        {"the cache refuses", 1, true, E_ACCESSDENIED, 0, lib + L": " + SystemErrorText(E_ACCESSDENIED)},
        {"no cache under Wine", 1, false, S_OK, 0, lib + L": " + SystemErrorText(E_NOINTERFACE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptRunner run;
        ForceDirectoriesLongPath(run.SupportDir);
        MakeAssemblyPackage(run.SupportDir + L"setup.msi", true);
        TRecordingDotNetTools tools;
        tools.ExitCode = c.ExitCode;
        recordingCache.Clear();
        recordingCache.Result = c.Result;
        recordingCache.Disposition = c.Disposition;
        SetCreateAssemblyCache(c.Recording ? CreateRecordingCache : nullptr);
        const TScriptRunResult result =
            run.RunLines({{L"Remove Assemblies", {}}, {L"Set Variable", {L"AFTER", L"reached"}}});
        SetCreateAssemblyCache(nullptr);
        EXPECT_TRUE(run.TraceHas(L"The resource MGACY is missing from the setup"));
        EXPECT_TRUE(run.TraceHas(L"The resource MGAC is missing from the setup"));
        EXPECT_EQ(tools.Calls, (std::vector<std::wstring>{gacutil + L" /u \"" + lib + L"\"",
                                                          gacutil + L" /u \"" + other + L"\""}));
        EXPECT_EQ(run.TraceHas(gacutil + L" ended with exit code 1"), c.ExitCode == 1);
        std::vector<std::wstring> asked;
        for (const auto& call : recordingCache.Calls) {
            EXPECT_EQ(call.Kind, L"uninstall");
            EXPECT_EQ(call.Flags, 0u);
            EXPECT_FALSE(call.Referenced);
            asked.push_back(call.Target);
        }
        const std::vector<std::wstring> expected = {lib, other};
        EXPECT_EQ(asked, c.ExitCode == 1 && c.Recording ? expected : std::vector<std::wstring>{});
        EXPECT_EQ(run.TraceHas(L"the assembly cache kept"), !c.Kept.empty());
        if (!c.Kept.empty()) {
            EXPECT_TRUE(run.TraceHas(L"Remove Assemblies: the assembly cache kept " + c.Kept));
        }
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"reached");
        EXPECT_EQ(result.ExitCode, 0);
    }
}

TEST_F(DotNetCommandsTest, APackageWithoutAssembliesRunsNoUtility) {
    ForceDirectoriesLongPath(runner.SupportDir);
    MakeAssemblyPackage(runner.SupportDir + L"setup.msi", false);
    TRecordingDotNetTools tools;
    runner.RunLines({{L"Remove Assemblies", {}}, {L"Set Variable", {L"AFTER", L"reached"}}});
    EXPECT_TRUE(tools.Calls.empty());
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"reached");
}

}  // namespace
}  // namespace kf::test
