// The shell properties and pins of "Create Shortcut": listed by the command
// from the tails of its parameters 7 to 9, applied by the native "PIN" and
// "UNPIN" steps on the Windows versions that know them, and the run's pin
// list kept in the product cache. Pinning goes to a recording shell (Wine
// has none to pin with).
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/TextFile.h"
#include "engine/platform/LongPath.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ShortcutLists.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/services/RecordingPinShell.h"
#include "tests/services/RecordingShellLink.h"
#include "workers/NativeSpooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kf::test {
namespace {

class ShortcutPinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(target, "MZ");
        PendingNativeLog().Clear();
        ResetShortcutLists();
        SetSilent(true);
        // A product's record lives in its revision's cache folder, never in the cache root itself.
        runner.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-SHORTCUT-PINS}";
            values.RevisionCode = L"{KF-SHORTCUT-PINS-REVISION}";
        };
        shell.ItemVerbs[menu + L"\\App.lnk"] = {L"&Open", L"Pin to Taskbar", L"Pin to Start Menu"};
    }
    void TearDown() override {
        SetSilent(false);
        PendingNativeLog().Clear();
        ResetShortcutLists();
        std::lock_guard guard(NoPinShortcutLock);
        NoPinShortcutList.clear();
    }

    // Name, description, folder, target, arguments, working folder, icon
    // file | app id, icon index | pin flags, show mode | marks.
    TLine Shortcut(const std::wstring& name, const std::wstring& appId, const std::wstring& flags,
                   const std::wstring& marks) const {
        return {L"Create Shortcut", {name, L"", menu, target, L"", dir.Path(), L"|" + appId, L"0|" + flags,
                                     L"0|" + marks}};
    }

    TempDir dir;
    std::wstring target = dir / L"app.exe", menu = dir / L"Menu";
    TRecordingPinShell shell;
    TScriptRunner runner;
};

TEST_F(ShortcutPinsTest, TheInstallPinsItsShortcutsAndKeepsThePinList) {
    const std::wstring app = menu + L"\\App.lnk";
    runner.RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                     {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}},
                     {L"Set Variable", {L"OVERRIDECACHE", dir / L"cache\\"}},
                     {L"Set Variable", {L"ID", L"Kf.App"}},
                     Shortcut(L"App", L"$ID$", L"7X", L"ANP"),
                     Shortcut(L"Plain", L"", L"", L""),
                     {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}});
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");

    const TShortcutLists& lists = ShortcutLists();
    using TIds = std::vector<std::pair<std::wstring, std::wstring>>;
    EXPECT_EQ(lists.AppIds, (TIds{{app, L"Kf.App"}}));
    for (const auto* list : {&lists.RunAsAdmin, &lists.NoNewInstall, &lists.PreventPin})
        EXPECT_EQ(*list, std::vector<std::wstring>{app});
    EXPECT_EQ(lists.Pins, std::vector<std::wstring>{app + L"|7X|"});

    EXPECT_EQ(shell.Invoked, (std::vector<std::wstring>{L"App.lnk: Pin to Taskbar", L"App.lnk: Pin to Start Menu"}));
    EXPECT_TRUE(runner.TraceHas(L"Pin " + app + L" (7X): done"));
    // The product cache keeps the pin list for the removal.
    std::vector<std::wstring> kept;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / L"cache"))
        if (entry.path().extension() == L".lnk") kept.push_back(entry.path().wstring());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(LoadUtf8Lines(kept[0]), lists.Pins);
}

// Each property goes to its shortcut only on the versions that know it;
// "UNPIN" applies them too, then unpins the installed pins.
TEST_F(ShortcutPinsTest, PropertiesFollowTheWindowsVersion) {
    const std::wstring app = dir / L"App.lnk";
    WriteBytes(app, "");
    TShortcutLists& lists = ShortcutLists();
    lists.AppIds = {{app, L"Kf.App"}};
    lists.NoNewInstall = lists.RunAsAdmin = lists.PreventPin = {app};
    lists.Unpins = {app + L"|7|", app + L"||"};
    {
        std::lock_guard guard(NoPinShortcutLock);
        NoPinShortcutList = {app};
    }
    shell.ItemVerbs[app] = {L"Unpin from Taskbar"};
    const std::wstring key = L"SetValue {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3} ";
    const struct {
        DWORD Major, Minor;
        std::vector<std::wstring> Changes;
    } cases[] = {
        {6, 0, {L"SetFlags 2020"}},
        {6, 1, {key + L"8 11 -1", L"SetFlags 2020", key + L"9 11 -1", key + L"5 31 Kf.App"}},
        {10, 0, {key + L"12 19 1", key + L"8 11 -1", L"SetFlags 2020", key + L"5 31 Kf.App"}},
    };
    for (const auto& c : cases) {
        shell.Running = {true, c.Major, c.Minor, 0};
        shell.Invoked.clear();
        TRecordingShellLink link;
        RunNativeSpooler(L"UNPIN", {}, nullptr, false, 0);
        std::vector<std::wstring> changes;
        for (const auto& call : link.Calls)
            if (call.starts_with(L"Set")) changes.push_back(call);
        EXPECT_EQ(changes, c.Changes) << c.Major << L"." << c.Minor;
        // The entry without flags is skipped; Windows Vista has no taskbar pins.
        EXPECT_EQ(shell.Invoked.size(), c.Major == 6 && c.Minor == 1 ? 1u : 0u) << c.Major;
    }
}

// A property the shortcut does not take is traced; the others go on.
TEST_F(ShortcutPinsTest, APropertyTheShortcutDoesNotTakeIsTraced) {
    const std::wstring app = dir / L"App.lnk";
    WriteBytes(app, "");
    TShortcutLists& lists = ShortcutLists();
    lists.RunAsAdmin = {app};
    lists.AppIds = {{app, L"Kf.App"}};
    shell.Running = {true, 10, 0, 0};
    TRecordingShellLink link;
    link.Failing = L"SetFlags";
    RunNativeSpooler(L"UNPIN", {}, nullptr, false, 0);
    EXPECT_TRUE(runner.TraceHas(L"Shortcut property run as administrator of " + app + L": "));
    EXPECT_FALSE(runner.TraceHas(L"Shortcut property app id"));
    EXPECT_TRUE(std::count(link.Calls.begin(), link.Calls.end(), L"Commit")) << "the app id was still written";
}

}  // namespace
}  // namespace kf::test
