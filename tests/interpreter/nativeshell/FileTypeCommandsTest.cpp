// "Create File Type" through the native engine: the keys read back, a later
// failure in "Apply Changes" rolling them back, and the uninstall removing
// them and putting back the association they replaced.
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/LongPath.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/NativeQueue.h"
#include "workers/NativeSpooler.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

constexpr wchar_t kClasses[] = L"Software\\Classes\\";
const wchar_t* const kKeys[] = {L"KfTest.Doc", L".kfa", L".kfb", L".kfc"};

// A string value below the classes key, read in the 64-bit view; "<none>" when absent.
std::wstring ClassValue(HKEY root, const std::wstring& key, const std::wstring& name = L"") {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, (kClasses + key).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return L"<none>";
    wchar_t text[512] = {};
    DWORD size = sizeof text - sizeof(wchar_t), type = 0;
    LSTATUS status =
        RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(opened);
    return status == ERROR_SUCCESS && type == REG_SZ ? text : L"<none>";
}

bool ClassKeyExists(HKEY root, const std::wstring& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, (kClasses + key).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

void SetClassValue(HKEY root, const std::wstring& key, const std::wstring& data) {
    RegSetKeyValueW(root, (kClasses + key).c_str(), nullptr, REG_SZ, data.c_str(),
                    DWORD((data.size() + 1) * sizeof(wchar_t)));
}

void ClearClassKeys() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const wchar_t* key : kKeys) RegDeleteTreeW(root, (kClasses + std::wstring(key)).c_str());
}

class FileTypeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearClassKeys();
        logBase = dir / L"logs\\P";
        PendingNativeLog().Clear();
        SetSilent(true);
    }
    void TearDown() override {
        SetSilent(false);
        PendingNativeLog().Clear();
        ClearClassKeys();
    }

    // Parameters: id, program, description, icon file, icon index,
    // extensions, verbs, "OpenWithProgIDs", user choice, one not used, per
    // machine, per user.
    static std::wstring Verbs() {
        return ToCommaText({ToCommaText({L"open", L"\"%1\""}),
                            ToCommaText({L"print", L"/p \"%1\"", L"[print(\"%1\")]", L"KfApp", L"System"})});
    }
    static TLine FileType(const std::wstring& id, const std::wstring& extensions, const std::wstring& perMachine,
                          const std::wstring& perUser, const std::wstring& verbs = Verbs()) {
        return {L"Create File Type", {id, L"$APP$", L"$NAME$ Document", L"$APP$", L"1", extensions, verbs, L"TRUE",
                                      L"TRUE", L"", perMachine, perUser}};
    }
    std::vector<TLine> Start(bool queued, const std::wstring& errorMode = L"ABORT") const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", queued ? L"TRUE" : L"FALSE"}},
                {L"Set Variable", {L"NATIVE_ERROR", errorMode}},
                {L"Set Variable", {L"NATIVE_LOGGING", logBase}},
                {L"Set Variable", {L"NAME", L"Kf"}},
                {L"Set Variable", {L"APP", app}},
                {L"Set 64 Bit Mode", {L"", L"", L"TRUE"}}};
    }
    void Uninstall() {
        SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
        RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    }

    TempDir dir;
    std::wstring app = dir / L"app.exe", logBase;
    TScriptRunner runner;
};

TEST_F(FileTypeCommandsTest, KeysReadBackAndTheUninstallPutsBackWhatTheyReplaced) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    SetClassValue(HKEY_CURRENT_USER, L".kfb", L"Other.File");
    SetClassValue(HKEY_CURRENT_USER, L".kfc", L"Old.File");
    std::vector<TLine> lines = Start(false);
    lines.push_back(FileType(L"KfTest.Doc", L".kfa,.kfb,.kfc", L"FALSE", L"TRUE"));
    runner.RunLines(lines);

    const HKEY user = HKEY_CURRENT_USER;
    const struct {
        std::wstring Key, Name, Data;
    } values[] = {
        {L"KfTest.Doc", L"", L"Kf Document"},
        {L"KfTest.Doc\\DefaultIcon", L"", app + L",1"},
        {L"KfTest.Doc\\Shell\\open\\Command", L"", L"\"" + app + L"\" \"%1\""},
        {L"KfTest.Doc\\Shell\\print\\Command", L"", L"\"" + app + L"\" /p \"%1\""},
        {L"KfTest.Doc\\Shell\\print\\ddeexec", L"", L"[print(\"%1\")]"},
        {L"KfTest.Doc\\Shell\\print\\ddeexec\\application", L"", L"KfApp"},
        {L"KfTest.Doc\\Shell\\print\\ddeexec\\topic", L"", L"System"},
        {L".kfa", L"", L"KfTest.Doc"},
        {L".kfb", L"", L"KfTest.Doc"},
        {L".kfa\\OpenWithProgIDs", L"KfTest.Doc", L""},
        {L".kfa\\UserChoice", L"ProgID", L"KfTest.Doc"},
    };
    for (const auto& v : values) EXPECT_EQ(ClassValue(user, v.Key, v.Name), v.Data) << v.Key << L"\\" << v.Name;
    // A verb without a DDE command has its command only.
    EXPECT_FALSE(ClassKeyExists(user, L"KfTest.Doc\\Shell\\open\\ddeexec"));
    EXPECT_FALSE(ClassKeyExists(HKEY_LOCAL_MACHINE, L"KfTest.Doc"));

    // Another program takes ".kfc" over before the uninstall.
    SetClassValue(user, L".kfc", L"Newer.File");
    Uninstall();
    EXPECT_FALSE(ClassKeyExists(user, L"KfTest.Doc"));
    EXPECT_FALSE(ClassKeyExists(user, L".kfa"));
    EXPECT_EQ(ClassValue(user, L".kfb"), L"Other.File");
    EXPECT_FALSE(ClassKeyExists(user, L".kfb\\OpenWithProgIDs"));
    EXPECT_EQ(ClassValue(user, L".kfc"), L"Newer.File");
}

TEST_F(FileTypeCommandsTest, AFailingLaterStepRollsTheQueuedFileTypeBack) {
    SetClassValue(HKEY_CURRENT_USER, L".kfb", L"Other.File");
    std::vector<TLine> lines = Start(true);
    lines.push_back(FileType(L"KfTest.Doc", L".kfa,.kfb", L"FALSE", L"TRUE"));
    // A root digit that names no root fails through the retry loop.
    lines.push_back({L"Write Registry", {L"", L"7", L"Software\\KfFileTypeTest", L"Bad", L"x", L"TRUE", L""}});
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT"}});
    runner.RunLines(lines);

    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    EXPECT_FALSE(ClassKeyExists(HKEY_CURRENT_USER, L"KfTest.Doc"));
    EXPECT_FALSE(ClassKeyExists(HKEY_CURRENT_USER, L".kfa"));
    EXPECT_EQ(ClassValue(HKEY_CURRENT_USER, L".kfb"), L"Other.File");
    EXPECT_FALSE(ClassKeyExists(HKEY_CURRENT_USER, L".kfb\\UserChoice"));
}

TEST_F(FileTypeCommandsTest, TheRootFollowsTheFlagsThenAllUsers) {
    const struct {
        std::wstring PerMachine, PerUser, AllUsers;
        HKEY Expected;
    } cases[] = {
        {L"TRUE", L"TRUE", L"FALSE", HKEY_LOCAL_MACHINE},
        {L"FALSE", L"TRUE", L"TRUE", HKEY_CURRENT_USER},
        {L"FALSE", L"FALSE", L"TRUE", HKEY_LOCAL_MACHINE},
        {L"FALSE", L"FALSE", L"FALSE", HKEY_CURRENT_USER},
    };
    for (const auto& c : cases) {
        ClearClassKeys();
        std::vector<TLine> lines = Start(false);
        lines.push_back({L"Set Variable", {L"ALLUSERS", c.AllUsers}});
        lines.push_back(FileType(L"KfTest.Doc", L"", c.PerMachine, c.PerUser));
        runner.RunLines(lines);
        const HKEY other = c.Expected == HKEY_LOCAL_MACHINE ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        EXPECT_EQ(ClassValue(c.Expected, L"KfTest.Doc"), L"Kf Document") << c.PerMachine << c.PerUser << c.AllUsers;
        EXPECT_FALSE(ClassKeyExists(other, L"KfTest.Doc")) << c.PerMachine << c.PerUser << c.AllUsers;
    }
}

// An id, extension or verb that is no key name of its own would write on
// the classes key itself or below another key: the error policy answers it.
TEST_F(FileTypeCommandsTest, NamesThatAreNoKeyNamesAreErrors) {
    const struct {
        std::wstring Id, Extensions, Verbs;
    } cases[] = {
        {L"", L".kfa", Verbs()},
        {L"KfTest.Doc\\Shell", L".kfa", Verbs()},
        {L"KfTest.Doc", L"kfa", Verbs()},
        {L"KfTest.Doc", L".kfa\\x", Verbs()},
        {L"KfTest.Doc", L".kfa", ToCommaText({ToCommaText({L"", L"\"%1\""})})},
    };
    for (const auto& c : cases) {
        std::vector<TLine> lines = Start(false, L"IGNORE");
        lines.push_back(FileType(c.Id, c.Extensions, L"FALSE", L"TRUE", c.Verbs));
        lines.push_back({L"Set Variable", {L"AFTER", L"ran"}});
        runner.RunLines(lines);
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran") << c.Id << c.Extensions;
        EXPECT_TRUE(runner.TraceHas(L"<NATIVE ERROR>")) << c.Id << c.Extensions;
        for (const wchar_t* key : {L"KfTest.Doc", L".kfa", L"kfa"})
            EXPECT_FALSE(ClassKeyExists(HKEY_CURRENT_USER, key)) << c.Id << c.Extensions;
        EXPECT_EQ(ClassValue(HKEY_CURRENT_USER, L""), L"<none>");
    }
}

TEST_F(FileTypeCommandsTest, AQueuedLineCarriesItsItemsInOrder) {
    std::vector<TLine> lines = Start(true);
    lines.push_back({L"Set Variable", {L"ID", L"KfTest.Doc"}});
    lines.push_back({L"Create File Type", {L"$ID$", L"$APP$", L"$NAME$ file", L"", L"2", L".$ID$", L"open,x", L"TRUE",
                                           L"FALSE", L"unused", L"FALSE", L"TRUE"}});
    size_t queued = NativeQueue().Entries.size();
    runner.RunLines(lines);

    ASSERT_EQ(NativeQueue().Entries.size(), queued + 4);
    EXPECT_EQ(NativeQueue().Entries[queued], L"Create File Type");
    // Items 0-9 from the line, expanded; the extensions and verbs as written.
    const std::vector<std::wstring> expected = {L"KfTest.Doc", app,    L"Kf file", L"",     L"2",    L"TRUE",
                                                L"FALSE",      L"unused", L"FALSE",   L"TRUE", L".$ID$", L"open,x"};
    EXPECT_EQ(FromCommaText(NativeQueue().Entries[queued + 2]), expected);
    EXPECT_FALSE(ClassKeyExists(HKEY_CURRENT_USER, L"KfTest.Doc"));
}

}  // namespace
}  // namespace kf::test
