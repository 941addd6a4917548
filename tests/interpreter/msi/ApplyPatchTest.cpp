// "Apply Patch" hands the setup's patch to Windows Installer (recorded
// here: wixl builds no patches) and reports its result.
#include "engine/core/ScriptVariables.h"
#include "engine/platform/LongPath.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/MsiInstaller.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

class TPatchRecorder : public IMsiInstaller {
public:
    UINT Result = 0;
    std::vector<std::wstring> Patches;
    std::wstring CommandLine;
    int QueryProductState(const std::wstring&) override { return 5; }
    void EnableLog(DWORD, const std::wstring&) override {}
    void UseExternalUi(DWORD) override {}
    UINT InstallProduct(const std::wstring&, const std::wstring&) override { return 1603; }
    UINT ApplyPatch(const std::wstring& patch, const std::wstring& commandLine) override {
        Patches.push_back(patch);
        CommandLine = commandLine;
        return Result;
    }
    void AddPatchSource(const std::wstring&, const std::wstring&, const std::wstring&) override {}
    UINT RemoveInSession(const std::wstring&, const std::vector<TMsiSessionProperty>&,
                         const std::function<bool(UINT)>&, bool&) override {
        return 1603;
    }
};

TEST(ApplyPatch, TheSetupsPatchAndItsResult) {
    TPatchRecorder recorder;
    IMsiInstaller* previous = SetMsiInstaller(&recorder);
    const std::pair<UINT, const wchar_t*> cases[] = {{0, L"SUCCESS"}, {3010, L"REBOOT"}, {1603, L"ERROR"}};
    for (auto [result, expected] : cases) {
        TScriptRunner runner;
        runner.ScriptValues = [](CompiledScriptValues& values) { values.ProductCode = L"{KF-PATCH-TEST}"; };
        ForceDirectoriesLongPath(runner.SupportDir);
        WriteBytes(runner.SupportDir + L"setup.msp", "patch");
        recorder.Result = result;
        runner.RunLines({{L"Set Variable", {L"SILENT", L"TRUE"}}, {L"Apply Patch", {L"RESULT"}}});
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), expected) << result;
        EXPECT_EQ(recorder.Patches.back(), runner.SupportDir + L"setup.msp");
        EXPECT_EQ(recorder.CommandLine.rfind(L"ADDLOCAL=ALL ", 0), 0u) << recorder.CommandLine;
    }
    // Without a patch nothing is asked of Windows Installer.
    TScriptRunner runner;
    recorder.Patches.clear();
    runner.RunLines({{L"Set Variable", {L"SILENT", L"TRUE"}}, {L"Apply Patch", {L"RESULT"}}});
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    EXPECT_TRUE(recorder.Patches.empty());
    SetMsiInstaller(previous);
}

}  // namespace
}  // namespace kf::test
