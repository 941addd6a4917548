// "Delete Registry": values and whole keys deleted in both registry views,
// what is not there, and the undo record, which a rollback replays to put
// back exactly what was deleted while an uninstall leaves it deleted.
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/RegQuery.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace kf::test {
namespace {

constexpr wchar_t kDeleteTestKey[] = L"Software\\KfDeleteTest";
constexpr REGSAM kViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};

void SetValue(REGSAM view, const std::wstring& key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &opened,
                              nullptr),
              ERROR_SUCCESS);
    if (name) RegSetValueExW(opened, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(opened);
}

void SetText(REGSAM view, const std::wstring& key, const wchar_t* name, const std::wstring& text) {
    SetValue(view, key, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
}

// Every type, a value without data, a default value, a nested tree and an
// empty subkey; the texts tell the views apart.
void FillKey(REGSAM view, const std::wstring& tag) {
    const std::wstring key = kDeleteTestKey, tree = key + L"\\Tree";
    const DWORD number = 0xDEADBEEF;
    const BYTE bytes[] = {0x00, 0xFF, 0x10};
    const wchar_t list[] = L"one\0two\0";
    SetText(view, key, L"Text", tag);
    SetText(view, key, L"", L"default " + tag);
    SetValue(view, key, L"Number", REG_DWORD, &number, sizeof number);
    SetValue(view, key, L"Bytes", REG_BINARY, bytes, sizeof bytes);
    SetValue(view, key, L"List", REG_MULTI_SZ, list, sizeof list);
    SetValue(view, key, L"Nothing", REG_NONE, nullptr, 0);
    SetValue(view, key, L"Path", REG_EXPAND_SZ, L"%TEMP%\\kf", sizeof L"%TEMP%\\kf");
    SetText(view, tree, L"Inner", L"inner " + tag);
    SetText(view, tree + L"\\Deep", L"Deeper", L"deep " + tag);
    SetValue(view, tree + L"\\Empty", nullptr, 0, nullptr, 0);
}

// The key's lines as reg.exe shows them, each behind its key, in order:
// the order of values is the registry's own business.
std::vector<std::string> RegState(REGSAM view) {
    std::istringstream lines(RegQuery(L"HKLM\\" + std::wstring(kDeleteTestKey), view == KEY_WOW64_64KEY ? L"/reg:64" : L"/reg:32"));
    std::vector<std::string> state;
    std::string line, key;
    while (std::getline(lines, line)) {
        if (line.starts_with("HKEY_")) key = line;
        if (!line.empty()) state.push_back(key + " | " + line);
    }
    std::sort(state.begin(), state.end());
    return state;
}

class DeleteRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        CleanRegistry();
        FillKey(KEY_WOW64_64KEY, L"64");
        FillKey(KEY_WOW64_32KEY, L"32");
        for (REGSAM view : kViews) before.push_back(RegState(view));
        ASSERT_GT(before[0].size(), 10u);
        PendingNativeLog().Clear();
        SetSilent(true);
        runner.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-DELETE-REGISTRY}";
            values.RevisionCode = L"{KF-DELETE-REVISION}";
        };
    }
    void TearDown() override {
        SetSilent(false);
        CleanRegistry();
        PendingNativeLog().Clear();
        SetSetupPlatform(L"Win32");
    }
    static void CleanRegistry() {
        for (REGSAM view : kViews) {
            HKEY root = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | view, &root) != ERROR_SUCCESS)
                continue;
            RegDeleteTreeW(root, L"KfDeleteTest");
            RegCloseKey(root);
        }
    }
    std::vector<TLine> NativeSettings() const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"OVERRIDECACHE", dir / L"cache\\"}},
                {L"Set Variable", {L"TITLE", L"Kf Delete Registry Test"}},
                {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", L"TRUE"}},
                {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}}};
    }
    static TLine Platform(bool x64) {
        return {L"Set 64 Bit Mode", {x64 ? L"FALSE" : L"TRUE", L"FALSE", x64 ? L"TRUE" : L"FALSE"}};
    }

    std::vector<std::vector<std::string>> before;
    TempDir dir;
    TScriptRunner runner;
};

TEST_F(DeleteRegistryTest, DeletesInEitherViewAndARollbackPutsBackExactlyWhatWent) {
    const std::wstring key = kDeleteTestKey, tree = key + L"\\Tree";
    std::vector<TLine> lines = NativeSettings();
    const struct {
        bool X64;
        std::wstring Variable, Key, Name, WholeKey, Expected;
    } cases[] = {
        {true, L"VALUE", key, L"Text", L"FALSE", L"TRUE"},
        {true, L"DEFAULT", key, L"", L"", L"TRUE"},
        {true, L"SUBTREE", tree + L"\\", L"ignored", L"TRUE", L"TRUE"},
        {true, L"NOVALUE", key, L"Text", L"FALSE", L"NO$VALUE"},
        {false, L"KEY32", key, L"", L"TRUE", L"TRUE"},
        {false, L"NOKEY", key, L"Text", L"FALSE", L"NO$KEY"},
        {false, L"ROOT", L"", L"", L"TRUE", SystemErrorText(ERROR_INVALID_PARAMETER)},
        {false, L"CONFIG", L"Software", L"", L"TRUE", SystemErrorText(ERROR_INVALID_PARAMETER)},
    };
    for (const auto& c : cases) {
        lines.push_back(Platform(c.X64));
        std::wstring root = c.Variable == L"CONFIG" ? L"4" : L"2";
        lines.push_back({L"Delete Registry", {c.Variable, root, c.Key, c.Name, c.WholeKey}});
    }
    // Without a result variable nothing is reported, and the run goes on.
    lines.push_back({L"Delete Registry", {L"", L"2", L"Software\\KfNoSuchKey", L"", L"TRUE"}});
    // What the views hold between the deletions and the rollback.
    lines.push_back(Platform(true));
    lines.push_back({L"Find All Registry", {L"LEFT64", L"2", key, L"FALSE"}});
    lines.push_back({L"Find All Registry", {L"KEYS64", L"2", key, L"TRUE"}});
    // A later step that fails makes "Apply Changes" roll everything back.
    lines.push_back({L"Write Registry", {L"", L"7", key, L"Bad", L"x", L"TRUE", L""}});
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT"}});
    runner.RunLines(lines);

    for (const auto& c : cases) EXPECT_EQ(TScriptRunner::Var(c.Variable), c.Expected) << c.Variable;
    std::wstring left = TScriptRunner::Var(L"LEFT64");
    EXPECT_EQ(left.find(L"Text"), std::wstring::npos) << left;
    EXPECT_EQ(left.find(L"(Default)"), std::wstring::npos) << left;
    EXPECT_NE(left.find(L"Number"), std::wstring::npos) << left;
    EXPECT_EQ(TScriptRunner::Var(L"KEYS64"), L"");
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    for (size_t i = 0; i < std::size(kViews); ++i) EXPECT_EQ(RegState(kViews[i]), before[i]) << i;
}

TEST_F(DeleteRegistryTest, AnUninstallLeavesTheDeletedEntriesDeleted) {
    std::vector<TLine> lines = NativeSettings();
    lines.push_back(Platform(true));
    lines.push_back({L"Delete Registry", {L"GONE", L"2", kDeleteTestKey, L"Text", L"FALSE"}});
    lines.push_back({L"Write Registry", {L"", L"2", kDeleteTestKey, L"Added", L"new", L"TRUE", L""}});
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"FALSE", L"FALSE"}});
    runner.RunLines(lines);
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");

    lines = NativeSettings();
    lines.push_back({L"Apply Changes", {L"FALSE", L"REMOVED", L"FALSE", L"FALSE"}});
    runner.RunLines(lines);
    EXPECT_EQ(TScriptRunner::Var(L"REMOVED"), L"SUCCESS");
    std::string after = RegQuery(L"HKLM\\" + std::wstring(kDeleteTestKey));
    EXPECT_EQ(after.find("Added"), std::string::npos) << after;
    EXPECT_EQ(after.find("Text "), std::string::npos) << after;
    EXPECT_NE(after.find("Number"), std::string::npos) << after;
    EXPECT_EQ(RegState(KEY_WOW64_32KEY), before[1]);
}

}  // namespace
}  // namespace kf::test
