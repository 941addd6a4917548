// The runner with Windows Installer itself, on the package wixl built:
// install, a second run in maintenance, removal and a second removal; the
// product's state read back and the installer's log in the trace file.
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VariableManager.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "workers/MsiLog.h"
#include "workers/MsiThread.h"

#include <msi.h>

#include <gtest/gtest.h>

#include <utility>

namespace kf::test {
namespace {

constexpr wchar_t kProduct[] = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E11}";
constexpr wchar_t kComponent[] = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E13}";

std::wstring InstalledFile() {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    return MsiGetComponentPathW(kProduct, kComponent, path, &size) == INSTALLSTATE_LOCAL ? path : L"";
}

std::wstring TraceText(const std::wstring& path) {
    const std::string bytes = ReadBytes(path);
    return {reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)};
}

TEST(MsiInstall, InstallMaintainAndRemove) {
    TempDir dir;
    const std::wstring trace = dir / L"trace.log";
    Trace().SetFileName(trace);
    SetSilent(true);
    Engine().Script.ProductCode = kProduct;
    const std::wstring previousSupport = std::exchange(Engine().SupportDir, dir / L"support\\");
    CreateDirectoryW(Engine().SupportDir.c_str(), nullptr);
    for (const wchar_t* name : {L"VRYN_IsCancelled", L"VRYN_thCancelled"}) GlobalVariables().SetItem(name, L"FALSE");
    SetScriptVariable(L"ALLUSERS", L"TRUE", L"test");
    CreateDirectoryW((dir / L"setup").c_str(), nullptr);
    TMsiRunRequest request;
    request.PackagePath = dir / L"setup\\setup.msi";
    CopyFileW((std::wstring(KF_BUILT_FIXTURES) + L"\\package.msi").c_str(), request.PackagePath.c_str(), FALSE);
    request.ProductCode = kProduct;
    request.DataDir = dir / L"setup\\data\\";
    request.Variables = ToCommaText({L"SILENT", L"TRUE", L"TITLE", L"Kite"});
    request.InstallLocation = L"C:\\Kite";
    std::wstring error;

    ASSERT_EQ(RunMsiThreadAndWait(request, error), kMsiRunSucceeded) << error;
    EXPECT_EQ(MsiQueryProductStateW(kProduct), INSTALLSTATE_DEFAULT);
    // The engine's own question reaches Windows Installer for a product it holds.
    EXPECT_EQ(QueryMsiProductState(kProduct), INSTALLSTATE_DEFAULT);
    const std::wstring file = InstalledFile();
    ASSERT_TRUE(FileExists(file)) << file;
    EXPECT_EQ(ReadBytes(file), "Installed by the Windows Installer runner test.\r\n");
    const std::wstring traced = TraceText(trace);
    EXPECT_NE(traced.find(L"*** MSI Database ***\r\n" + request.PackagePath), std::wstring::npos);
    // Windows Installer's own log follows the engine's block, in the trace's encoding.
    const size_t block = traced.find(L"*** MSI Directory ***");
    ASSERT_NE(block, std::wstring::npos);
    EXPECT_NE(traced.find(L"KfMsiTest", block), std::wstring::npos) << traced.substr(block);

    DeleteFileW(file.c_str());
    ASSERT_EQ(RunMsiThreadAndWait(request, error), kMsiRunSucceeded) << error;
    EXPECT_TRUE(FileExists(file)) << "the second run re-installed the product";

    request.Install = false;
    ASSERT_EQ(RunMsiThreadAndWait(request, error), kMsiRunSucceeded) << error;
    EXPECT_EQ(MsiQueryProductStateW(kProduct), INSTALLSTATE_UNKNOWN);
    EXPECT_EQ(QueryMsiProductState(kProduct), INSTALLSTATE_UNKNOWN);
    EXPECT_FALSE(FileExists(file));

    // A second removal finds the product gone and says so, where Windows
    // Installer would answer success for it.
    EXPECT_EQ(RunMsiThreadAndWait(request, error), kMsiRunFailed);
    EXPECT_NE(error.find(L"The product " + std::wstring(kProduct) + L" is not installed"), std::wstring::npos)
        << WideToUtf8(error);
    Trace().SetFileName(L"");
    Engine().SupportDir = previousSupport;
}

TEST(MsiLog, LinesOfEitherEncoding) {
    EXPECT_EQ(MsiLogLines("one\r\ntwo\n"), (std::vector<std::wstring>{L"one", L"two"}));
    const std::string utf16("\xFF\xFEo\0k\0\r\0\n\0\xE9\0", 12);
    EXPECT_EQ(MsiLogLines(utf16), (std::vector<std::wstring>{L"ok", L"\u00E9"}));
    EXPECT_TRUE(MsiLogLines("").empty());
}

}  // namespace
}  // namespace kf::test
