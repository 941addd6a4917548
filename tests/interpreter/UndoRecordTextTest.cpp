// What a run records holding line ends, seen from scripts: a user's
// variable, a value written and a value's name with CR LF in them each stay
// one entry of the undo record, so that a cancel and a removal take back
// every change the run made, those recorded after them too.
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/LongPath.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

namespace kf::test {
namespace {

constexpr wchar_t kTextKey[] = L"Software\\KfUndoRecordText";
constexpr wchar_t kTextVariable[] = L"KF_UNDO_TEXT";

// A value under HKEY_CURRENT_USER as stored; none when it is not there.
std::optional<std::wstring> StoredText(const wchar_t* key, const std::wstring& name) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    RegGetValueW(HKEY_CURRENT_USER, key, name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &size);
    text.resize(size / sizeof(wchar_t));
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

bool KeyExists(const wchar_t* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

class UndoRecordTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSilent(true);
        Clean();
        ForceDirectoriesLongPath(data);
        ForceDirectoriesLongPath(target);
        WriteBytes(data + L"b.txt", "b");
        WriteBytes(data + L"keep.txt", "installed");
        WriteBytes(target + L"keep.txt", "the user's older keep.txt");
        PendingNativeLog().Clear();
    }
    void TearDown() override {
        PendingNativeLog().Clear();
        Clean();
        SetSilent(false);
    }
    static void Clean() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kTextKey);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Environment", kTextVariable);
    }

    // The native engine at once; the payload: b.txt (into the folder "sub")
    // and keep.txt, for the "Install Files" at InstallLine (from 0).
    std::vector<TLine> Start(size_t installLine = 0) {
        runner.ScriptValues = [installLine](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-UNDO-TEXT}";
            values.RevisionCode = L"{KF-UNDO-TEXT-REV}";
            for (const wchar_t* line : {L"H1", L"NEWHEADER", L"b.txt", L"sub", L"keep.txt", L""})
                values.PayloadHeaders.Add(line);
            values.CommandHeaders.Add(L"H1");
            values.CommandHeaders.Add(std::to_wstring(installLine));
        };
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}},
                {L"Set Variable", {L"NATIVE_OVERWRITE", L"ALWAYS"}},
                {L"Set Variable", {L"NATIVE_OVERWRITE_OLDER", L"TRUE"}},
                {L"Set Variable", {L"OVERRIDECACHE", cache}},
                {L"Set Variable", {L"DATADIR", data}},
                {L"Set Variable", {L"TARGETDIR", target}}};
    }
    static TLine InstallFiles() {
        return {L"Install Files", {L"*.*", L"", L"$TARGETDIR$", L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"", L"FALSE",
                                   L"FALSE", L"FALSE", L"FALSE"}};
    }
    static TLine SetVariable(const wchar_t* value) {
        return {L"Set Environment", {kTextVariable, value, L"0", L"2", L"TRUE", L"FALSE"}};
    }
    static TLine WriteValue(const wchar_t* name) {
        return {L"Write Registry", {L"", L"1", kTextKey, name, L"written", L"TRUE", L""}};
    }
    // First, "Install Files", then After.
    std::vector<TLine> Script(const TLine& first, const std::vector<TLine>& after) {
        std::vector<TLine> lines = Start(Start().size() + 1);
        lines.push_back(first);
        lines.push_back(InstallFiles());
        lines.insert(lines.end(), after.begin(), after.end());
        return lines;
    }
    void Remove() {
        runner.RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                         {L"Set Variable", {L"OVERRIDECACHE", cache}},
                         {L"Set Variable", {L"TARGETDIR", target}},
                         {L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}});
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << WideToUtf8(TScriptRunner::Var(L"LASTERROR"));
    }
    TScriptRunner runner;
    TempDir dir;
    const std::wstring data = dir / L"data\\", target = dir / L"app\\", cache = dir / L"cache\\";
};

// A user's variable holding CR LF, replaced by the install, which then
// installs files and is cancelled: the rollback writes the variable back
// whole, takes the new file and its folder away and puts the user's older
// file back in place of the one the install wrote over it.
TEST_F(UndoRecordTextTest, ACancelPutsBackAVariableHoldingLineEndsAndWhatCameAfterIt) {
    const std::wstring former = L"first line\r\nsecond line";
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Environment", kTextVariable, REG_SZ, former.c_str(),
                    DWORD((former.size() + 1) * sizeof(wchar_t)));
    const TScriptRunResult result = runner.RunLines(Script(SetVariable(L"replaced"),
                                                           {{L"Set Variable", {L"ABORTONERROR", L"TRUE"}},
                                                            {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                                                            {L"Sleep", {L"1"}}}));
    EXPECT_EQ(result.ExitCode, 11);  // cancelled
    ASSERT_TRUE(runner.TraceHas(L"< " + target + L"keep.txt >")) << "the install wrote over the user's file";
    EXPECT_EQ(StoredText(L"Environment", kTextVariable), former);
    EXPECT_FALSE(IsExistingFolder(target + L"sub"));
    EXPECT_EQ(ReadBytes(target + L"keep.txt"), "the user's older keep.txt");
    EXPECT_FALSE(runner.TraceHas(L"The rollback failed"));
}

// What the run recorded holding line ends, then more: the removal takes
// back all of it. A variable made with "$NEWLINE$" in its value is
// deleted, and so is the registry value written after it; a value whose
// name holds CR LF goes with its key, and the files installed after it go
// too.
TEST_F(UndoRecordTextTest, ARemovalTakesBackTextWithLineEndsAndWhatCameAfterIt) {
    const struct {
        const char* name;
        TLine first;
        std::vector<TLine> after;
        std::optional<std::wstring> installed;  // the variable the install made
    } cases[] = {
        {"a variable with $NEWLINE$ in its value, then a value", SetVariable(L"one$NEWLINE$two"), {WriteValue(L"Fresh")},
         L"one\r\ntwo"},
        {"a value whose name holds CR LF, then files", WriteValue(L"line$NEWLINE$name"), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TLine> lines = Script(c.first, c.after);
        lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}});
        runner.RunLines(lines);
        ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << WideToUtf8(TScriptRunner::Var(L"LASTERROR"));
        ASSERT_TRUE(IsExistingFile(target + L"sub\\b.txt"));
        ASSERT_EQ(StoredText(L"Environment", kTextVariable), c.installed);
        EXPECT_EQ(ReadBytes(target + L"keep.txt"), "installed");

        Remove();
        EXPECT_EQ(StoredText(L"Environment", kTextVariable), std::nullopt);
        EXPECT_FALSE(KeyExists(kTextKey));
        EXPECT_FALSE(IsExistingFolder(target + L"sub"));
        EXPECT_FALSE(IsExistingFile(target + L"keep.txt")) << "a replaced file goes with the product";
        Clean();
        WriteBytes(target + L"keep.txt", "the user's older keep.txt");
    }
}

}  // namespace
}  // namespace kf::test
