// The configuration commands ("Write Registry", "Edit INI File", "Set
// Environment", "Create ODBC DSN") applied through the native engine,
// rolled back and uninstalled, and the registry commands reading back what
// they wrote. The state is checked with reg.exe and the files.
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/IniFile.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/UnicodeBytes.h"
#include "tests/interpreter/RegQuery.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/NativeSpooler.h"
#include "workers/NativeThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>

namespace kf::test {
namespace {

constexpr wchar_t kKey[] = L"Software\\KfConfigTest";
constexpr wchar_t kMachineEnvironment[] = L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
const std::u32string kIniBefore = U"[Main]\r\nname=old\r\n\r\n[Other]\r\nx=1\r\n";

std::string Utf16Bytes(std::u32string_view text) { return UnicodeBytes(text, TUnicodeForm::Utf16Le); }

void SetExpandString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    DWORD error = 0;
    RegistryWriteExpandString(root, key, name, value, error);
}

// A value's type and bytes as stored; REG_NONE and no bytes when there is none.
std::pair<DWORD, std::wstring> StoredValue(const std::wstring& key, const wchar_t* name) {
    DWORD type = REG_NONE, size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return {REG_NONE, L""};
    std::wstring data(size / sizeof(wchar_t), L'\0');
    RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size);
    data.resize(size / sizeof(wchar_t));
    return {type, data};
}

// Whether a line of the run's trace holds both texts.
bool TraceLineHas(const TScriptRunner& runner, const std::wstring& first, const std::wstring& second) {
    const std::vector<std::wstring> lines = runner.TraceLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
        return line.find(first) != std::wstring::npos && line.find(second) != std::wstring::npos;
    });
}

class ConfigCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ini = dir / L"app.ini";
        std::ofstream(std::filesystem::path(ini), std::ios::binary) << Utf16Bytes(kIniBefore);
        logBase = dir / L"logs\\P";
        CleanRegistry();
        SetExpandString(HKEY_LOCAL_MACHINE, kMachineEnvironment, L"KF_MACHINE", L"%SystemRoot%\\kf");
        PendingNativeLog().Clear();
        // A silent run waits for the engine without the cancel watchdog.
        SetSilent(true);
    }
    void TearDown() override {
        SetSilent(false);
        CleanRegistry();
        PendingNativeLog().Clear();
        SetSetupPlatform(L"Win32");
    }
    static void CleanRegistry() {
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kKey) + L"\\Sub").c_str(), view, 0);
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, view, 0);
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\ODBC\\ODBC.INI\\KfDsn");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources", L"KfDsn");
        for (const wchar_t* name : {L"KF_USER", L"KF_REPLACED", L"KF_TOOLS", L"KF_GLUED", L"KF_CUT"})
            RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Environment", name);
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kMachineEnvironment, L"KF_MACHINE");
    }

    // Lines after those that queue the native engine's changes for "Apply
    // Changes", abort on an error and record them in the set logBase.
    std::vector<TLine> RecordedLines(const std::vector<TLine>& lines) const {
        std::vector<TLine> all = {
            {L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
            {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", L"TRUE"}},
            {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}},
            {L"Set Variable", {L"NATIVE_LOGGING", logBase}},
        };
        all.insert(all.end(), lines.begin(), lines.end());
        return all;
    }

    // Every value type in both registry views, an INI entry, a user and a
    // machine environment value and a user data source, queued for "Apply Changes".
    std::vector<TLine> ConfigLines() const {
        std::vector<TLine> lines = RecordedLines({{L"Set Variable", {L"MODE", L"fast"}}});
        for (const wchar_t* platform : {L"Win32", L"x64"}) {
            std::wstring sub = std::wstring(kKey) + L"\\Sub";
            lines.push_back({L"Set 64 Bit Mode", {platform == std::wstring(L"Win32") ? L"TRUE" : L"FALSE", L"FALSE",
                                                  platform == std::wstring(L"x64") ? L"TRUE" : L"FALSE"}});
            lines.push_back({L"Write Registry", {L"", L"2", sub, L"Text", platform, L"TRUE", L""}});
            lines.push_back({L"Write Registry", {L"", L"2", sub, L"Number", L"-1", L"FALSE", L"TRUE"}});
            lines.push_back({L"Write Registry", {L"", L"2", sub, L"Path", L"%TEMP%\\kf", L"FALSE", L"EXPANDSTRING"}});
            lines.push_back({L"Write Registry", {L"", L"2", sub, L"List", L"one", L"FALSE", L"APPEND"}});
            lines.push_back({L"Write Registry", {L"", L"2", sub, L"List", L"two", L"FALSE", L"APPEND"}});
            lines.push_back({L"Write Registry", {L"", L"2", sub, L"Bytes", L"01AB", L"FALSE", L"BINARY"}});
            lines.push_back({L"Write Registry", {L"", L"2", sub, L"", L"default", L"TRUE", L""}});
        }
        lines.push_back({L"Edit INI File", {dir.Path(), L"app.ini", L"0", L"Main", L"added", L"new value"}});
        lines.push_back({L"Set Environment", {L"KF_USER", L"user value", L"0", L"2", L"TRUE", L"FALSE"}});
        lines.push_back({L"Set Environment", {L"KF_MACHINE", L";added", L"0", L"1", L"TRUE", L"TRUE"}});
        lines.push_back({L"Create ODBC DSN", {L"KfDsn", L"Kf Driver", L"FALSE", L"Database=kf$NEWLINE$Mode=[MODE]"}});
        return lines;
    }

    void ExpectStateBefore() {
        for (const wchar_t* view : {L"/reg:64", L"/reg:32"})
            EXPECT_EQ(RegQuery(L"HKLM\\" + std::wstring(kKey), view).find("REG_"), std::string::npos);
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
            EXPECT_FALSE(OpenKeyForRead(HKEY_LOCAL_MACHINE, kKey, view));
        EXPECT_EQ(ReadBytes(ini), Utf16Bytes(kIniBefore));
        EXPECT_EQ(RegQuery(L"HKCU\\Environment").find("KF_USER"), std::string::npos);
        std::string machine = RegQuery(L"HKLM\\" + std::wstring(kMachineEnvironment));
        EXPECT_NE(machine.find("KF_MACHINE    REG_EXPAND_SZ    %SystemRoot%\\kf\n"), std::string::npos) << machine;
        EXPECT_EQ(RegQuery(L"HKCU\\SOFTWARE\\ODBC\\ODBC.INI").find("KfDsn"), std::string::npos);
    }

    TempDir dir;
    std::wstring ini, logBase;
    TScriptRunner runner;
};

TEST_F(ConfigCommandsTest, AFailingLaterStepRollsEverythingBack) {
    SetExpandString(HKEY_CURRENT_USER, L"Environment", L"KF_REPLACED", L"%TEMP%\\before");
    std::vector<TLine> lines = ConfigLines();
    // A variable replaced whole gets its former value and type back.
    lines.push_back({L"Set Environment", {L"KF_REPLACED", L"after", L"0", L"2", L"TRUE", L"FALSE"}});
    // A root digit that names no root fails through the retry loop; nothing is written.
    lines.push_back({L"Write Registry", {L"", L"7", kKey, L"Bad", L"x", L"TRUE", L""}});
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT"}});
    runner.RunLines(lines);
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    ExpectStateBefore();
    std::string user = RegQuery(L"HKCU\\Environment");
    EXPECT_NE(user.find("KF_REPLACED    REG_EXPAND_SZ    %TEMP%\\before\n"), std::string::npos) << user;
}

// A data source's password is a secret by what it is, whatever the name of
// the variable it came from: the trace and Windows Installer's log show it
// masked wherever it is copied to. The attributes go to the driver one a
// line, so a password's ";" is part of it; their lines may be split by
// "[NEWLINE]" as well as by "$NEWLINE$".
TEST_F(ConfigCommandsTest, ADataSourcesPasswordIsMaskedWhereverItIsCopied) {
    SecretValues().Clear();
    runner.RunLines({{L"Set Variable", {L"DBKEY", L"Dsn9Secret"}},
                     {L"Create ODBC DSN",
                      {L"KfDsn", L"Kf Driver", L"FALSE",
                       L"Database=kf;UID=sa;Password=Pw8$NEWLINE$ PWD =$DBKEY$$NEWLINE$Password=abc;defgh"}}});
    runner.RunLines({{L"Create ODBC DSN", {L"KfDsn", L"Kf Driver", L"FALSE", L"PWD=Maple8Cobalt[NEWLINE]"}}});
    EXPECT_EQ(SecretValues().Masked(L"copy=DSN9SECRET; Pw8 sa kf"), L"copy=********; ******** sa kf");
    EXPECT_EQ(SecretValues().Masked(L"PWD=abc;defgh abc"), L"PWD=******** abc");
    EXPECT_EQ(SecretValues().Masked(L"DSN=KfDsn;PWD=Maple8Cobalt;;"), L"DSN=KfDsn;PWD=********;;");
    SecretValues().Clear();
}

TEST_F(ConfigCommandsTest, AppliedChangesReadBackAndUninstall) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    std::vector<TLine> lines = ConfigLines();
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT"}});
    lines.push_back({L"Set 64 Bit Mode", {L"TRUE", L"FALSE", L"FALSE"}});
    lines.push_back({L"Read Registry", {L"VIEW32", L"2", kKey + std::wstring(L"\\Sub"), L"Text"}});
    lines.push_back({L"Set 64 Bit Mode", {L"FALSE", L"FALSE", L"TRUE"}});
    const struct {
        std::wstring Command, Variable, Name, Expected;
    } reads[] = {
        {L"Read Registry", L"TEXT", L"Text", L"x64"},
        {L"Read Registry", L"NUMBER", L"Number", L"-1"},
        {L"Read Registry", L"PATH", L"Path", L"%TEMP%\\kf"},
        {L"Read Registry", L"LIST", L"List", L"one$NEWLINE$two"},
        {L"Read Registry", L"BYTES", L"Bytes", L"01AB"},
        {L"Read Registry", L"DEFAULT", L"", L"default"},
        {L"Read Registry", L"MISSING", L"None", L""},
        {L"Check Registry", L"CHECKED", L"None", L"NO$VALUE"},
    };
    for (const auto& read : reads)
        lines.push_back({read.Command, {read.Variable, L"2", kKey + std::wstring(L"\\Sub"), read.Name}});
    lines.push_back({L"Check Registry", {L"NOKEY|ignored", L"1", L"Software\\KfNoSuchKey", L"x"}});
    lines.push_back({L"Find All Registry", {L"VALUES", L"2", kKey + std::wstring(L"\\Sub"), L"FALSE"}});
    lines.push_back({L"Find All Registry", {L"KEYS", L"2", kKey, L"TRUE"}});
    runner.RunLines(lines);

    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    EXPECT_EQ(TScriptRunner::Var(L"VIEW32"), L"Win32");
    for (const auto& read : reads) EXPECT_EQ(TScriptRunner::Var(read.Variable), read.Expected) << read.Variable;
    EXPECT_EQ(TScriptRunner::Var(L"NOKEY"), L"NO$KEY");
    // The registry decides the order of the names.
    std::wstring values = TScriptRunner::Var(L"VALUES");
    for (const wchar_t* name : {L"Text", L"Number", L"Path", L"List", L"Bytes", L"(Default)"})
        EXPECT_NE(values.find(name), std::wstring::npos) << name;
    EXPECT_EQ(std::count(values.begin(), values.end(), L'$'), 10);
    EXPECT_EQ(TScriptRunner::Var(L"KEYS"), L"Sub");

    std::string view64 = RegQuery(L"HKLM\\" + std::wstring(kKey)), view32 = RegQuery(L"HKLM\\" + std::wstring(kKey), L"/reg:32");
    for (const char* expected : {"Number    REG_DWORD    0xffffffff", "Path    REG_EXPAND_SZ    %TEMP%\\kf",
                                 "List    REG_MULTI_SZ    one\\0two", "Bytes    REG_BINARY    01AB"}) {
        EXPECT_NE(view64.find(expected), std::string::npos) << view64;
        EXPECT_NE(view32.find(expected), std::string::npos) << view32;
    }
    EXPECT_NE(view64.find("Text    REG_SZ    x64"), std::string::npos);
    EXPECT_NE(view32.find("Text    REG_SZ    Win32"), std::string::npos);
    EXPECT_EQ(ReadBytes(ini), Utf16Bytes(U"[Main]\r\nname=old\r\nadded=new value\r\n\r\n[Other]\r\nx=1\r\n"));
    EXPECT_NE(RegQuery(L"HKCU\\Environment").find("KF_USER    REG_SZ    user value"), std::string::npos);
    EXPECT_NE(RegQuery(L"HKLM\\" + std::wstring(kMachineEnvironment)).find("KF_MACHINE    REG_EXPAND_SZ    %SystemRoot%\\kf;added"),
              std::string::npos);
    std::string dsn = RegQuery(L"HKCU\\SOFTWARE\\ODBC\\ODBC.INI");
    EXPECT_NE(dsn.find("KfDsn    REG_SZ    Kf Driver"), std::string::npos) << dsn;
    EXPECT_NE(dsn.find("Mode    REG_SZ    fast"), std::string::npos) << dsn;

    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    ExpectStateBefore();
}

// The same build installed twice: an entry already in a list variable is
// not added again, and the removal takes the variables back to what they
// were before, although the variable set whole has its undo recorded
// twice: a variable the removal has already deleted is done.
TEST_F(ConfigCommandsTest, TheSameBuildInstalledTwiceAddsItsEntryOnceAndIsRemovedCleanly) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    const std::vector<TLine> lines = RecordedLines({
        {L"Set Environment", {L"KF_USER", L"user value", L"0", L"2", L"TRUE", L"FALSE"}},
        {L"Set Environment", {L"KF_MACHINE", L";added", L"0", L"1", L"TRUE", L"TRUE"}},
        {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}},
    });
    for (int run = 1; run <= 2; ++run) {
        runner.RunLines(lines);
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << "run " << run;
    }
    const std::string machine = RegQuery(L"HKLM\\" + std::wstring(kMachineEnvironment));
    EXPECT_NE(machine.find("KF_MACHINE    REG_EXPAND_SZ    %SystemRoot%\\kf;added\n"), std::string::npos) << machine;

    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    EXPECT_EQ(NativeResult, 1);
    ExpectStateBefore();
}

// Text added to a list variable is taken out where it stands whole as an
// entry, the last place of an append and the first of a prepend, never out
// of another program's entry that holds it (nor out of one that another
// program put before it since); text added glued to the value, without a
// ";" of its own, is taken out where it stands.
TEST_F(ConfigCommandsTest, TheRemovalTakesOutOfAListVariableOnlyTheTextItAdded) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    DWORD error = 0;
    RegistryWriteString(HKEY_CURRENT_USER, L"Environment", L"KF_USER", L"X;C:\\AB", error);
    RegistryWriteString(HKEY_CURRENT_USER, L"Environment", L"KF_REPLACED", L"AX;B", error);
    runner.RunLines(RecordedLines({
        {L"Set Environment", {L"KF_USER", L";C:\\A", L"0", L"1", L"TRUE", L"FALSE"}},
        {L"Set Environment", {L"KF_REPLACED", L"X;", L"0", L"0", L"TRUE", L"FALSE"}},
        {L"Set Environment", {L"KF_MACHINE", L"\\bin", L"0", L"1", L"TRUE", L"TRUE"}},
        {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}},
    }));
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    using Stored = std::pair<DWORD, std::wstring>;
    EXPECT_EQ(StoredValue(L"Environment", L"KF_USER"), Stored(REG_SZ, std::wstring(L"X;C:\\AB;C:\\A\0", 13)));
    // Another program puts entries before the one prepended.
    RegistryWriteString(HKEY_CURRENT_USER, L"Environment", L"KF_REPLACED", L"BX;Y;X;AX;B", error);

    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    EXPECT_EQ(NativeResult, 1);
    EXPECT_EQ(StoredValue(L"Environment", L"KF_USER"), Stored(REG_SZ, std::wstring(L"X;C:\\AB\0", 8)));
    EXPECT_EQ(StoredValue(L"Environment", L"KF_REPLACED"), Stored(REG_SZ, std::wstring(L"BX;Y;AX;B\0", 10)));
    const std::string machine = RegQuery(L"HKLM\\" + std::wstring(kMachineEnvironment));
    EXPECT_NE(machine.find("KF_MACHINE    REG_EXPAND_SZ    %SystemRoot%\\kf\n"), std::string::npos) << machine;
}

// The removal takes its text out of a list variable and leaves the type the
// variable has now: another program that added an entry naming another
// variable made it an expandable string, which a plain string written back
// would leave unexpanded; one the user made a plain string stays so.
TEST_F(ConfigCommandsTest, TheRemovalKeepsTheTypeTheVariableHasNow) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    using Stored = std::pair<DWORD, std::wstring>;
    const struct {
        const wchar_t* Name;
        DWORD Before;
        Stored Later, After;
    } cases[] = {
        {L"KF_MADE_EXPANDABLE", REG_SZ, {REG_EXPAND_SZ, std::wstring(L"X;C:\\A;%SystemRoot%\\other\0", 26)},
         {REG_EXPAND_SZ, std::wstring(L"X;%SystemRoot%\\other\0", 21)}},
        {L"KF_MADE_PLAIN", REG_EXPAND_SZ, {REG_SZ, std::wstring(L"X;C:\\A;C:\\Other\0", 16)},
         {REG_SZ, std::wstring(L"X;C:\\Other\0", 11)}},
    };
    DWORD error = 0;
    std::vector<TLine> lines;
    for (const auto& c : cases) {
        if (c.Before == REG_SZ) RegistryWriteString(HKEY_CURRENT_USER, L"Environment", c.Name, L"X", error);
        else RegistryWriteExpandString(HKEY_CURRENT_USER, L"Environment", c.Name, L"X", error);
        lines.push_back({L"Set Environment", {c.Name, L";C:\\A", L"0", L"1", L"TRUE", L"FALSE"}});
    }
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}});
    runner.RunLines(RecordedLines(lines));
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    for (const auto& c : cases)
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Environment", c.Name, c.Later.first, c.Later.second.c_str(),
                        DWORD(c.Later.second.size() * sizeof(wchar_t)));

    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    EXPECT_EQ(NativeResult, 1);
    for (const auto& c : cases) {
        EXPECT_EQ(StoredValue(L"Environment", c.Name), c.After) << c.Name;
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Environment", c.Name);
    }
}

// Text an install added to a value others share that no longer stands
// there whole (the user took it out, or changed it into a longer entry) is
// not there to take out: the removal leaves each value as the user left
// it and says so in the trace, where it cut the text's place out of
// another entry ("X;C:\AB" became "XB"). So does an entry whose record
// line was cut short, leaving a fragment of the text.
TEST_F(ConfigCommandsTest, TheRemovalTakesOutNothingWhereItsTextNoLongerStandsWhole) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    const std::wstring items = L"Software\\KfConfigGone";
    RegDeleteTreeW(HKEY_CURRENT_USER, items.c_str());
    const struct {
        const wchar_t *Name, *Before, *Added, *UserLeaves;
    } cases[] = {
        {L"KF_USER", L"X;C:\\AB", L";C:\\A", L"X;C:\\AB"},
        // Another program appended ";C:\AB" after it.
        {L"KF_REPLACED", L"C:\\Base", L";C:\\A", L"C:\\Base;C:\\AB"},
        {L"KF_TOOLS", L"C:\\Tools;C:\\Other", L";C:\\KfApp\\bin", L"C:\\Tools;C:\\KfApp\\binaries;C:\\Other"},
        {L"KF_GLUED", L"%SystemRoot%\\kf", L"\\bin", L"%SystemRoot%\\kf\\binaries"},
        // The install's text stays, but its record line is cut short.
        {L"KF_CUT", L"C:\\Tools", L";C:\\KfApp\\bin", L"C:\\Tools;C:\\KfApp\\bin;C:\\Other"},
    };
    DWORD error = 0;
    std::vector<TLine> lines;
    for (const auto& c : cases) {
        RegistryWriteString(HKEY_CURRENT_USER, L"Environment", c.Name, c.Before, error);
        lines.push_back({L"Set Environment", {c.Name, c.Added, L"0", L"1", L"TRUE", L"FALSE"}});
    }
    const std::wstring list(L"a\0b\0", 5);
    RegSetKeyValueW(HKEY_CURRENT_USER, items.c_str(), L"List", REG_MULTI_SZ, list.c_str(), DWORD(list.size() * 2));
    lines.push_back({L"Write Registry", {L"", L"1", items, L"List", L"mine", L"FALSE", L"APPEND"}});
    ASSERT_EQ(WriteIniValue(ini, L"Main", L"list", std::wstring(L"ab, c")), 0u);
    lines.push_back({L"Edit INI File", {dir.Path(), L"app.ini", L"3", L"Main", L"list", L"b"}});
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}});
    runner.RunLines(RecordedLines(lines));
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");

    for (const auto& c : cases) RegistryWriteString(HKEY_CURRENT_USER, L"Environment", c.Name, c.UserLeaves, error);
    RegSetKeyValueW(HKEY_CURRENT_USER, items.c_str(), L"List", REG_MULTI_SZ, list.c_str(), DWORD(list.size() * 2));
    ASSERT_EQ(WriteIniValue(ini, L"Main", L"list", std::wstring(L"ab, c")), 0u);
    const std::wstring data = logBase + L".native.data.log";
    std::string record = ReadBytes(data);
    const size_t cut = record.find("KF_CUT");
    ASSERT_NE(cut, std::string::npos);
    const size_t fragmentEnd = record.find("KfApp\\b", cut) + 7;
    record.erase(fragmentEnd, record.find("\r\n", fragmentEnd) - fragmentEnd);
    std::ofstream(std::filesystem::path(data), std::ios::binary | std::ios::trunc) << record;

    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    EXPECT_EQ(NativeResult, 1);
    for (const auto& c : cases) {
        EXPECT_EQ(StoredValue(L"Environment", c.Name).second, std::wstring(c.UserLeaves) + L'\0') << c.Name;
        EXPECT_TRUE(runner.TraceHas(L"Not there whole, nothing taken out: " + std::wstring(c.Name) + L"=" +
                                    c.UserLeaves))
            << c.Name;
    }
    EXPECT_EQ(StoredValue(items, L"List").second, std::wstring(L"a\0b\0\0", 5));
    EXPECT_TRUE(runner.TraceHas(L"Not there whole, nothing taken out: HKEY_CURRENT_USER\\" + items + L"\\List: mine"));
    std::wstring now;
    ReadIniValue(ini, L"Main", L"list", now);
    EXPECT_EQ(now, L"ab, c");
    EXPECT_TRUE(TraceLineHas(runner, L"Not there whole, nothing taken out: ", L"app.ini: [Main] list=ab, c"));
    RegDeleteTreeW(HKEY_CURRENT_USER, items.c_str());
}

// A value written only where none was ("Edit INI File" mode 1, "Set
// Environment" mode 1) keeps the user's own; the user who changes it after
// the install makes it the user's. The upgrade recipe, which removes the
// older build before the newer one writes its values where none are, then
// keeps the user's choice (it reset "Theme=Green" to the build's "Blue"),
// and the trace says so; a value the user left as written is removed and
// written again.
TEST_F(ConfigCommandsTest, AnUpgradeKeepsAValueTheUserChangedAfterItWasWrittenWhereNoneWas) {
    const std::wstring newBase = dir / L"logs\\Q";
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    ASSERT_TRUE(EnsureNativeLogFiles(newBase, true));
    const std::vector<TLine> defaults = {
        {L"Edit INI File", {dir.Path(), L"app.ini", L"1", L"Main", L"Theme", L"Blue"}},
        {L"Edit INI File", {dir.Path(), L"app.ini", L"1", L"Main", L"Size", L"10"}},
        {L"Set Environment", {L"KF_USER", L"C:\\Java", L"1", L"2", L"TRUE", L"FALSE"}},
        {L"Set Environment", {L"KF_REPLACED", L";C:\\Tools", L"1", L"1", L"TRUE", L"FALSE"}},
    };
    std::vector<TLine> install = defaults;
    install.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}});
    runner.RunLines(RecordedLines(install));
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    ASSERT_EQ(WriteIniValue(ini, L"Main", L"Theme", std::wstring(L"Green")), 0u);
    DWORD error = 0;
    RegistryWriteString(HKEY_CURRENT_USER, L"Environment", L"KF_USER", L"C:\\MyJava", error);

    std::vector<TLine> upgrade = {{L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}},
                                  {L"Set Variable", {L"NATIVE_LOGGING", newBase}}};
    upgrade.insert(upgrade.end(), defaults.begin(), defaults.end());
    upgrade.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}});
    runner.RunLines(RecordedLines(upgrade));
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    std::wstring theme, size;
    ReadIniValue(ini, L"Main", L"Theme", theme);
    ReadIniValue(ini, L"Main", L"Size", size);
    EXPECT_EQ(theme, L"Green");
    EXPECT_EQ(size, L"10");
    EXPECT_TRUE(TraceLineHas(runner, L"Changed since the install wrote it where none was, kept: ",
                             L"app.ini: [Main] Theme=Green"));
    using Stored = std::pair<DWORD, std::wstring>;
    EXPECT_EQ(StoredValue(L"Environment", L"KF_USER"), Stored(REG_SZ, std::wstring(L"C:\\MyJava\0", 10)));
    EXPECT_EQ(StoredValue(L"Environment", L"KF_REPLACED"), Stored(REG_SZ, std::wstring(L";C:\\Tools\0", 10)));
    EXPECT_TRUE(runner.TraceHas(L"Changed since the install wrote it where none was, kept: KF_USER=C:\\MyJava"));
}

// A value written where none was with blanks at its ends is still the one
// the install wrote: the file keeps the blanks, a reading drops them, and
// the removal takes the value out, where it kept it as the user's.
TEST_F(ConfigCommandsTest, TheRemovalTakesOutAValueWrittenWhereNoneWasWithBlanksAtItsEnds) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    runner.RunLines(RecordedLines({
        {L"Edit INI File", {dir.Path(), L"app.ini", L"1", L"Main", L"Theme", L" Blue "}},
        {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}},
    }));
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    EXPECT_EQ(ReadIniSection(ini, L"Main"), std::vector<std::wstring>{L"name=old"});
}

// One INI edit of a table: a file as it stands before the install (none:
// no file), the edit's mode and value on key "L" of section "S", and the
// file's bytes after the install.
struct TIniEditCase {
    const wchar_t* Name;
    std::optional<std::string> Before;
    const wchar_t *Mode, *Value;
    std::string Installed;
};

// Each case in a file of its own, queued for "Apply Changes".
std::vector<TLine> IniEditLines(const TempDir& dir, std::span<const TIniEditCase> cases) {
    std::vector<TLine> lines;
    for (const auto& c : cases) {
        const std::wstring file = dir / (std::wstring(c.Name) + L".ini");
        if (c.Before) WriteBytes(file, *c.Before);
        lines.push_back({L"Edit INI File", {dir.Path(), std::wstring(c.Name) + L".ini", c.Mode, L"S", L"L", c.Value}});
    }
    return lines;
}

void ExpectIniFile(const TempDir& dir, const wchar_t* name, const std::optional<std::string>& bytes) {
    const std::wstring file = dir / (std::wstring(name) + L".ini");
    EXPECT_EQ(IsExistingFile(file), bytes.has_value()) << std::filesystem::path(name);
    if (bytes) EXPECT_EQ(ReadBytes(file), *bytes) << std::filesystem::path(name);
}

// The removal of an edit gives back every byte the edit found: a line's
// blanks around its value, a key's line that had no value, a section the
// edit added and the blank line it put before it, a file it made. What
// the install did not write stays: a section that was there, a line the
// user wrote into the section or file since.
TEST_F(ConfigCommandsTest, TheRemovalOfAnIniEditGivesBackTheFileAsItWas) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    const TIniEditCase cases[] = {
        {L"spaced-list", "[S]\r\nL = mine  \r\n", L"3", L"new", "[S]\r\nL = new, mine  \r\n"},
        {L"empty-key-list", "[S]\r\nL=\r\nM=1\r\n", L"3", L"new", "[S]\r\nL=new\r\nM=1\r\n"},
        {L"empty-key-where-none", "[S]\r\nL = \r\n", L"1", L"v", "[S]\r\nL = v\r\n"},
        {L"new-file", std::nullopt, L"0", L"v", "[S]\r\nL=v\r\n"},
        {L"new-file-list", std::nullopt, L"3", L"v", "[S]\r\nL=v\r\n"},
        {L"new-file-where-none", std::nullopt, L"1", L"v", "[S]\r\nL=v\r\n"},
        {L"new-file-user-line", std::nullopt, L"0", L"v", "[S]\r\nL=v\r\n"},
        {L"new-section", "[A]\r\nx=1\r\n", L"0", L"v", "[A]\r\nx=1\r\n\r\n[S]\r\nL=v\r\n"},
        {L"new-section-below-blank", "[A]\r\nx=1\r\n\r\n", L"1", L"v", "[A]\r\nx=1\r\n\r\n[S]\r\nL=v\r\n"},
        {L"new-section-no-end", "[A]\r\nx=1", L"3", L"v", "[A]\r\nx=1\r\n\r\n[S]\r\nL=v"},
        {L"empty-file", "", L"0", L"v", "[S]\r\nL=v\r\n"},
        {L"users-empty-section", "[S]\r\n", L"0", L"v", "[S]\r\nL=v\r\n"},
    };
    std::vector<TLine> lines = IniEditLines(dir, cases);
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}});
    runner.RunLines(RecordedLines(lines));
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    for (const auto& c : cases) ExpectIniFile(dir, c.Name, c.Installed);
    const std::wstring userLine = dir / L"new-file-user-line.ini";
    WriteBytes(userLine, ReadBytes(userLine) + "; mine\r\n");

    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    EXPECT_EQ(NativeResult, 1);
    for (const auto& c : cases)
        ExpectIniFile(dir, c.Name, c.Name == std::wstring(L"new-file-user-line") ? "[S]\r\n; mine\r\n" : c.Before);
}

// A rollback gives back every byte its edits found too: a value replaced
// or an item taken out of a list keeps the line's blanks, a key without a
// value that an edit wrote or deleted is there again, and a file of ASCII
// text that a character the code page lacks made UTF-16 is ASCII again.
TEST_F(ConfigCommandsTest, ARollbackOfAnIniEditGivesBackTheFileAsItWas) {
    const TIniEditCase cases[] = {
        {L"spaced-value", "[S]\r\nL = mine  \r\n", L"0", L"v", {}},
        {L"spaced-list-item", "[S]\r\nL = a, b\r\n", L"4", L"b", {}},
        {L"empty-key-written", "[S]\r\nL=\r\n", L"0", L"v", {}},
        {L"empty-key-deleted", "[S]\r\nL = \r\n", L"2", L"", {}},
        {L"deleted-between", "[S]\r\nK=1\r\nL = a\r\nM=2\r\n", L"4", L"a", {}},
        {L"ascii-value-past-code-page", "[S]\nL = mine\n", L"0", L"\u03A9", {}},
        {L"new-file", std::nullopt, L"1", L"v", {}},
        {L"new-section", "[A]\r\nx=1", L"3", L"v", {}},
    };
    std::vector<TLine> lines = IniEditLines(dir, cases);
    lines.push_back({L"Write Registry", {L"", L"7", kKey, L"Bad", L"x", L"TRUE", L""}});
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT"}});
    runner.RunLines(RecordedLines(lines));
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    for (const auto& c : cases) ExpectIniFile(dir, c.Name, c.Before);
}

// An item appended or prepended to another program's multi-string is all
// that the removal takes out again: the program's items stay as they were.
// Appended to an empty multi-string, an item is its one item; a value the
// install made goes with its last item, and so do the keys made for it.
// Empty data is no item: it would end the list and hide the items after
// it; a value made for it alone is an empty list, which the removal takes.
TEST_F(ConfigCommandsTest, TheRemovalTakesOutOnlyTheItemsAddedToAMultiString) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    const std::wstring key = L"Software\\KfConfigItems", made = key + L"\\New";
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    const std::wstring others(L"a\0b\0", 5), empty(1, L'\0');
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Others", REG_MULTI_SZ, others.c_str(), DWORD(others.size() * 2));
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Empty", REG_MULTI_SZ, empty.c_str(), DWORD(empty.size() * 2));
    runner.RunLines(RecordedLines({
        {L"Write Registry", {L"", L"1", key, L"Others", L"mine", L"FALSE", L"APPEND"}},
        {L"Write Registry", {L"", L"1", key, L"Others", L"first", L"FALSE", L"PREPEND"}},
        {L"Write Registry", {L"", L"1", key, L"Others", L"", L"FALSE", L"PREPEND"}},
        {L"Write Registry", {L"", L"1", key, L"Others", L"", L"FALSE", L"APPEND"}},
        {L"Write Registry", {L"", L"1", key, L"Blank", L"", L"FALSE", L"APPEND"}},
        {L"Write Registry", {L"", L"1", key, L"Empty", L"x", L"FALSE", L"APPEND"}},
        {L"Write Registry", {L"", L"1", made, L"Made", L"one", L"FALSE", L"APPEND"}},
        {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}},
    }));
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    using Stored = std::pair<DWORD, std::wstring>;
    EXPECT_EQ(StoredValue(key, L"Others"), Stored(REG_MULTI_SZ, std::wstring(L"first\0a\0b\0mine\0\0", 16)));
    EXPECT_EQ(StoredValue(key, L"Empty"), Stored(REG_MULTI_SZ, std::wstring(L"x\0\0", 3)));
    EXPECT_EQ(StoredValue(made, L"Made"), Stored(REG_MULTI_SZ, std::wstring(L"one\0\0", 5)));
    const Stored blank = StoredValue(key, L"Blank");
    EXPECT_EQ(blank.first, DWORD(REG_MULTI_SZ));
    EXPECT_EQ(blank.second.find_first_not_of(L'\0'), std::wstring::npos);

    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    EXPECT_EQ(NativeResult, 1);
    EXPECT_EQ(StoredValue(key, L"Others"), Stored(REG_MULTI_SZ, std::wstring(L"a\0b\0\0", 5)));
    const Stored left = StoredValue(key, L"Empty");
    EXPECT_EQ(left.first, DWORD(REG_MULTI_SZ));
    EXPECT_TRUE(MultiStringItems(left.second).empty());
    EXPECT_EQ(StoredValue(key, L"Blank").first, DWORD(REG_NONE));
    HKEY opened = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, made.c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

// An item holding a NUL cannot be one item of a multi-string: "APPEND" and
// "PREPEND" refuse it through the error policy, and the value keeps its
// items, where it gained two that its removal never took out again.
TEST_F(ConfigCommandsTest, AnItemHoldingANulIsRefusedAndTheListKept) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    const std::wstring key = L"Software\\KfConfigNulItem", others(L"a\0b\0", 5);
    using Stored = std::pair<DWORD, std::wstring>;
    for (const wchar_t* type : {L"APPEND", L"PREPEND"}) {
        SCOPED_TRACE(WideToUtf8(type));
        RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
        RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Others", REG_MULTI_SZ, others.c_str(), DWORD(others.size() * 2));
        runner.RunLines(RecordedLines({
            {L"Write Registry", {L"", L"1", key, L"Others", std::wstring(L"x\0y", 3), L"FALSE", type}},
            {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}},
        }));
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
        EXPECT_EQ(StoredValue(key, L"Others"), Stored(REG_MULTI_SZ, std::wstring(L"a\0b\0\0", 5)));
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

}  // namespace
}  // namespace kf::test
