// "Install ODBC Driver": the driver's files copied from the payload, the
// driver registered under ODBCINST.INI with a usage count, taken back by a
// rollback and by an uninstall. Checked with reg.exe and the files.
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/RegQuery.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

constexpr wchar_t kDriverKey[] = L"HKLM\\SOFTWARE\\ODBC\\ODBCINST.INI\\Kf Test Driver";
constexpr wchar_t kDriversKey[] = L"HKLM\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";

class OdbcDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        CleanRegistry();
        data = dir / L"data\\";
        target = dir / L"drivers\\";
        ForceDirectoriesLongPath(data);
        test::WriteBytes(data + L"kfdrv.dll", "driver");
        test::WriteBytes(data + L"kfdrvsetup.dll", "setup");
        PendingNativeLog().Clear();
        SetSilent(true);
    }
    void TearDown() override {
        SetSilent(false);
        SetSetupPlatform(L"Win32");
        CleanRegistry();
        PendingNativeLog().Clear();
    }
    static void CleanRegistry() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\ODBCINST.INI\\Kf Test Driver");
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers", L"Kf Test Driver");
    }
    // A 64-bit driver (the 64-bit registry view) installed at once; the
    // line's payload header names the driver and its setup library.
    std::vector<TLine> InstallLines() {
        runner.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-ODBC-DRIVER}";
            values.RevisionCode = L"{KF-ODBC-REVISION}";
            for (const wchar_t* line : {L"D1", L"NEWHEADER", L"kfdrv.dll", L"kfdrvsetup.dll", L"kfdrvsetup.dll", L""})
                values.PayloadHeaders.Add(line);
            values.CommandHeaders.Add(L"D1");
            values.CommandHeaders.Add(L"8");
        };
        return {{L"Set 64 Bit Mode", {L"FALSE", L"FALSE", L"TRUE"}},
                {L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"OVERRIDECACHE", dir / L"cache\\"}},
                {L"Set Variable", {L"TITLE", L"Kf ODBC Driver Test"}},
                {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}},
                {L"Set Variable", {L"DATADIR", data}},
                {L"Set Variable", {L"MODE", L"fast"}},
                {L"Set Variable", {L"TARGET", target}},
                {L"Install ODBC Driver",
                 {L"Kf Test Driver", L"", L"", L"$TARGET$", L"", L"APILevel=1$NEWLINE$Mode=[MODE]"}}};
    }
    static bool DriverKeyExists() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\ODBCINST.INI\\Kf Test Driver", 0, KEY_READ, &key))
            return false;
        RegCloseKey(key);
        return true;
    }
    static TLine ReadDriverValue(const wchar_t* variable, const wchar_t* name) {
        return {L"Read Registry", {variable, L"2", L"SOFTWARE\\ODBC\\ODBCINST.INI\\Kf Test Driver", name}};
    }

    TempDir dir;
    std::wstring data, target;
    TScriptRunner runner;
};

TEST_F(OdbcDriverTest, InstalledAtOnceAndTakenBackByARollback) {
    std::vector<TLine> lines = InstallLines();
    const struct {
        const wchar_t *Variable, *Name;
        std::wstring Expected;
    } reads[] = {
        {L"USERS", L"UsageCount", L"1"},
        {L"DRIVER", L"Driver", target + L"kfdrv.dll"},
        {L"SETUP", L"Setup", target + L"kfdrvsetup.dll"},
        {L"LEVEL", L"APILevel", L"1"},
        {L"MODE", L"Mode", L"fast"},
        {L"DEFAULT", L"", L""},
    };
    for (const auto& read : reads) lines.push_back(ReadDriverValue(read.Variable, read.Name));
    lines.push_back({L"Read Registry", {L"LISTED", L"2", L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers", L"Kf Test Driver"}});
    // A later step that fails at once rolls the run back.
    lines.push_back({L"Write Registry", {L"", L"7", L"Software\\Kf", L"Bad", L"x", L"TRUE", L""}});
    lines.push_back({L"Set Variable", {L"AFTER", L"ran"}});
    runner.RunLines(lines);

    for (const auto& read : reads) EXPECT_EQ(TScriptRunner::Var(read.Variable), read.Expected) << read.Variable;
    EXPECT_EQ(TScriptRunner::Var(L"LISTED"), L"Installed");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
    EXPECT_FALSE(DriverKeyExists());
    EXPECT_EQ(RegQuery(kDriversKey).find("Kf Test Driver"), std::string::npos);
    EXPECT_FALSE(IsExistingFile(target + L"kfdrv.dll"));
    EXPECT_FALSE(IsExistingFile(target + L"kfdrvsetup.dll"));
}

TEST_F(OdbcDriverTest, ASecondProductCountsOneMoreUserAndItsUninstallOneLess) {
    // Another product installed the driver before.
    DWORD one = 1;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\ODBCINST.INI\\Kf Test Driver", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"UsageCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    std::vector<TLine> lines = InstallLines();
    lines.push_back(ReadDriverValue(L"USERS", L"UsageCount"));
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"FALSE", L"FALSE"}});
    runner.RunLines(lines);
    EXPECT_EQ(TScriptRunner::Var(L"USERS"), L"2");
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");

    lines.resize(lines.size() - 3);  // the settings
    lines.push_back({L"Apply Changes", {L"FALSE", L"REMOVED", L"FALSE", L"FALSE"}});
    runner.RunLines(lines);
    EXPECT_EQ(TScriptRunner::Var(L"REMOVED"), L"SUCCESS");
    std::string left = RegQuery(kDriverKey);
    EXPECT_NE(left.find("UsageCount    REG_DWORD    0x1"), std::string::npos) << left;
    // The first product still uses the driver's files.
    EXPECT_TRUE(IsExistingFile(target + L"kfdrv.dll"));
}

}  // namespace
}  // namespace kf::test
