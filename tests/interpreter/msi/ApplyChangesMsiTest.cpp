// "Apply Changes" with the native engine off: Windows Installer installs the
// setup's package with the commands the script recorded, a second run
// maintains it, and a removal takes it away, each read back through
// "Is MSI Setup Installed".
#include "engine/LongPath.h"
#include "engine/RegistryAccess.h"
#include "engine/ScriptVariables.h"
#include "engine/StartupValues.h"
#include "interpreter/ProductRegistration.h"
#include "tests/engine/RecordingMessageBoxes.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/MsiDatabase.h"

#include <msi.h>

#include <gtest/gtest.h>

namespace kf::test {
namespace {

constexpr wchar_t kProduct[] = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E11}";
constexpr wchar_t kComponent[] = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E13}";
constexpr wchar_t kTitle[] = L"KF MSI Apply Test";

std::wstring InstalledFile() {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    return MsiGetComponentPathW(kProduct, kComponent, path, &size) == INSTALLSTATE_LOCAL ? path : L"";
}

class ApplyChangesMsi : public ::testing::Test {
protected:
    void Run(bool install, std::vector<TLine> extra = {}) {
        TScriptRunner runner;
        runner.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = kProduct;
            values.RevisionCode = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E20}";
            values.ProductTitle = kTitle;
            values.CommandHeaders.Add(L"0000000A");
            values.CommandHeaders.Add(L"3");
        };
        ForceDirectoriesLongPath(runner.SupportDir);
        Startup().DataDir = cache / L"setup\\data\\";
        CopyFileW((std::wstring(KF_BUILT_FIXTURES) + L"\\package.msi").c_str(),
                  (runner.SupportDir + L"setup.msi").c_str(), FALSE);
        std::vector<TLine> lines = {{L"Set Variable", {L"OVERRIDECACHE", cache.Path() + L"\\"}},
                                    {L"Set Variable", {L"TITLE", kTitle}},
                                    {L"Set Variable", {L"APPDIR", L"C:\\Kite"}},
                                    {L"Create Folder", {L"$APPDIR$\\data"}}};
        lines.insert(lines.end(), extra.begin(), extra.end());
        lines.push_back({L"Apply Changes", {install ? L"TRUE" : L"FALSE", L"RESULT"}});
        lines.push_back({L"Is MSI Setup Installed", {kProduct, L"STATE"}});
        runner.RunLines(lines);
        result = TScriptRunner::Var(L"RESULT");
        state = TScriptRunner::Var(L"STATE");
        lastError = TScriptRunner::Var(L"LASTERROR");
        trace = runner.TraceLines();
        recorded = ReadPackageProperty(runner.SupportDir + L"setup.msi", L"P0000000A_1");
    }
    bool TraceHas(const std::wstring& part) const {
        for (const std::wstring& line : trace)
            if (line.find(part) != std::wstring::npos) return true;
        return false;
    }

    ApplyChangesMsi() { previous_ = SetMessageBoxSeam(&boxes); }
    ~ApplyChangesMsi() override { SetMessageBoxSeam(previous_); }

    TRecordingMessageBoxes boxes;
    IMessageBoxSeam* previous_;
    TempDir cache;
    std::wstring result, state, lastError, recorded;
    std::vector<std::wstring> trace;
};

TEST_F(ApplyChangesMsi, InstallMaintainAndRemove) {
    Run(true);
    for (const auto& box : boxes.Shown) ADD_FAILURE() << "box: " << std::string(box.Text.begin(), box.Text.end());
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_EQ(state, L"TRUE");
    EXPECT_EQ(recorded, L"C:\\Kite\\data") << "the recorded command reached the package";
    const std::wstring file = InstalledFile();
    ASSERT_TRUE(FileExists(file)) << file;
    EXPECT_TRUE(TraceHas(L"*** MSI Database ***"));
    EXPECT_TRUE(TraceHas(L"KfMsiTest")) << "Windows Installer's log is in the trace";
    EXPECT_TRUE(ReadRegistryText(HKEY_LOCAL_MACHINE, std::wstring(kUninstallKey) + kTitle, L"DisplayName") ||
                ReadRegistryText(HKEY_CURRENT_USER, std::wstring(kUninstallKey) + kTitle, L"DisplayName"));

    // The second run maintains the product: what went missing comes back.
    DeleteFileW(file.c_str());
    Run(true, {{L"Set Variable", {L"MODIFY", L"TRUE"}}});
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_TRUE(FileExists(file));

    Run(false);
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_EQ(state, L"FALSE");
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(IsExistingFolder(cache / L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E20}"));
}

}  // namespace
}  // namespace kf::test
