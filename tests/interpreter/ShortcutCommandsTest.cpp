// "Create Shortcut" through the native engine: the shortcut files read back
// through the shell's own shortcut object, a later failure in "Apply
// Changes" rolling them back, and the uninstall removing them.
#include "dialogs/ServiceForm.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/ComInit.h"
#include "engine/platform/LongPath.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/NativeSpooler.h"

#include <gtest/gtest.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <algorithm>

namespace kf::test {
namespace {

struct TShortcutRead {
    std::wstring Target, Arguments, WorkingFolder, Description, IconFile;
    int IconIndex = -1;
};

TShortcutRead ReadShortcut(const std::wstring& link) {
    TComInit com;
    Microsoft::WRL::ComPtr<IShellLinkW> shellLink;
    Microsoft::WRL::ComPtr<IPersistFile> file;
    TShortcutRead read;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&shellLink))) ||
        FAILED(shellLink.As(&file)) || FAILED(file->Load(link.c_str(), STGM_READ)))
        return read;
    wchar_t text[MAX_PATH * 2] = {};
    shellLink->GetPath(text, MAX_PATH * 2, nullptr, 0);
    read.Target = text;
    shellLink->GetArguments(text, MAX_PATH * 2);
    read.Arguments = text;
    shellLink->GetWorkingDirectory(text, MAX_PATH * 2);
    read.WorkingFolder = text;
    shellLink->GetDescription(text, MAX_PATH * 2);
    read.Description = text;
    shellLink->GetIconLocation(text, MAX_PATH * 2, &read.IconIndex);
    read.IconFile = text;
    return read;
}

bool IsListedForNoPin(const std::wstring& link) {
    std::lock_guard guard(NoPinShortcutLock);
    return std::find(NoPinShortcutList.begin(), NoPinShortcutList.end(), link) != NoPinShortcutList.end();
}

class ShortcutCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(target, "MZ");
        logBase = dir / L"logs\\P";
        PendingNativeLog().Clear();
        SetSilent(true);
    }
    void TearDown() override {
        SetSilent(false);
        PendingNativeLog().Clear();
    }

    // Parameters: name, description, folder, target, arguments, working
    // folder, icon file, icon index, show mode; a "|" part of the last three
    // is not the shortcut's.
    TLine Shortcut(const std::wstring& name, const std::wstring& iconIndex, const std::wstring& show) const {
        return {L"Create Shortcut", {name, L"About $NAME$", menu, L"$APP$", L"/open \"$NAME$\"", dir.Path(),
                                     dir / L"app.ico|x", iconIndex + L"|y", show + L"|z"}};
    }
    std::vector<TLine> Start(bool queued) const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", queued ? L"TRUE" : L"FALSE"}},
                {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}},
                {L"Set Variable", {L"NATIVE_LOGGING", logBase}},
                {L"Set Variable", {L"NAME", L"Kf App"}},
                {L"Set Variable", {L"APP", target}}};
    }

    // "Queued.lnk" queued, then a later step fails and "Apply Changes" rolls back.
    void QueueShortcutThenFail() {
        std::vector<TLine> lines = Start(true);
        lines.push_back(Shortcut(L"Queued", L"0", L"0"));
        // A root digit that names no root fails through the retry loop.
        lines.push_back({L"Write Registry", {L"", L"7", L"Software\\KfShortcutTest", L"Bad", L"x", L"TRUE", L""}});
        lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT"}});
        runner.RunLines(lines);
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    }

    TempDir dir;
    std::wstring target = dir / L"app.exe", menu = dir / L"Menu\\Kf", logBase;
    TScriptRunner runner;
};

TEST_F(ShortcutCommandsTest, ShortcutsHoldTheirFieldsAndTheUninstallRemovesThem) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    const struct {
        std::wstring Name, IconIndex, Show;
        int ExpectedIndex, ExpectedShow;
    } cases[] = {
        {L"Normal", L"3", L"0", 3, SW_SHOWNORMAL},
        {L"Maximised", L"-2", L"1", -2, SW_SHOWMAXIMIZED},
        {L"Minimised", L"x", L"2", 0, SW_SHOWMINNOACTIVE},
        {L"Unknown mode", L"", L"9", 0, SW_SHOWNORMAL},
    };
    std::vector<TLine> lines = Start(false);
    for (const auto& c : cases) lines.push_back(Shortcut(c.Name, c.IconIndex, c.Show));
    runner.RunLines(lines);

    for (const auto& c : cases) {
        std::wstring link = menu + L"\\" + c.Name + L".lnk";
        ASSERT_TRUE(IsExistingFile(link)) << link;
        TShortcutRead read = ReadShortcut(link);
        EXPECT_EQ(read.Target, target);
        EXPECT_EQ(read.Arguments, L"/open \"Kf App\"");
        EXPECT_EQ(read.WorkingFolder, dir.Path() + L"\\");
        EXPECT_EQ(read.Description, L"About Kf App");
        EXPECT_EQ(read.IconFile, dir / L"app.ico");
        EXPECT_EQ(read.IconIndex, c.ExpectedIndex) << c.Name;
        // Wine's shortcut object reads every show command back as normal:
        // the file's header holds it at offset 60.
        std::string bytes = ReadBytes(link);
        ASSERT_GE(bytes.size(), 64u);
        EXPECT_EQ(uint8_t(bytes[60]), c.ExpectedShow) << c.Name;
        EXPECT_TRUE(IsListedForNoPin(link)) << link;
    }

    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    // The folders the shortcuts needed go with them.
    EXPECT_FALSE(IsExistingFolder(dir / L"Menu"));
}

TEST_F(ShortcutCommandsTest, AFailingLaterStepRemovesTheQueuedShortcut) {
    QueueShortcutThenFail();
    EXPECT_FALSE(IsExistingFile(menu + L"\\Queued.lnk"));
    EXPECT_FALSE(IsExistingFolder(dir / L"Menu"));
}

// A shortcut that was there before the install is put back as it was.
TEST_F(ShortcutCommandsTest, AFailingLaterStepPutsBackAShortcutThatWasThere) {
    ForceDirectoriesLongPath(menu);
    WriteBytes(menu + L"\\Queued.lnk", "the user's own shortcut");
    QueueShortcutThenFail();
    EXPECT_EQ(ReadBytes(menu + L"\\Queued.lnk"), "the user's own shortcut");
}

TEST_F(ShortcutCommandsTest, AShortcutThatCannotBeSavedIsAnError) {
    // A folder in place of the shortcut file: the save fails, the error
    // policy aborts, and the folder is left as it was.
    ForceDirectoriesLongPath(menu + L"\\Blocked.lnk");
    std::vector<TLine> lines = Start(false);
    lines.push_back(Shortcut(L"Blocked", L"0", L"0"));
    lines.push_back({L"Set Variable", {L"AFTER", L"reached"}});
    runner.RunLines(lines);
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
    EXPECT_TRUE(IsExistingFolder(menu + L"\\Blocked.lnk"));
}

}  // namespace
}  // namespace kf::test
