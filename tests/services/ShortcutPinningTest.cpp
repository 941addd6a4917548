// Pinning against a recording shell (Wine's shell has no pin verbs and no
// pin applet): which verbs run on which Windows version, the start pin
// option of Windows 8, the applet protocol against a simulated applet, and
// under Wine's own shell the honest failure.
#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>


#include "engine/core/PathText.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "services/ShortcutPinning.h"
#include "tests/engine/TestFiles.h"
#include "tests/services/RecordingPinShell.h"
#include "tests/services/RecordingShellLink.h"

namespace kf {
namespace {

// None of the applet copies a call checked is left. Looking for any copy in
// the system folder would see those of another test program running there.
bool NoAppletLeft(const std::vector<std::wstring>& copies) {
    return std::none_of(copies.begin(), copies.end(), [](const std::wstring& copy) { return test::FileExists(copy); });
}

class ShortcutPinningTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteBytes(app, "");
        test::WriteBytes(applet, "MZ applet");
        PinnedShortcutList().clear();
    }
    TPinApplets Applets(bool trusted) {
        return {applet, applet, [this, trusted](const std::wstring& file) {
                    checked.push_back(file);
                    shell.AppletCopy = file;
                    return trusted;
                }, 2000};
    }
    std::wstring Pin(TPinRequest request, bool trusted = true) { return PinShortcut(request, Applets(trusted), {}); }

    test::TempDir dir;
    std::wstring app = dir / L"App.lnk", applet = dir / L"pPin64.cpl";
    std::vector<std::wstring> checked;
    test::TRecordingPinShell shell;
};

TEST_F(ShortcutPinningTest, TheMatchingVerbsRunOnceForEachTarget) {
    const struct {
        const wchar_t* Name;
        std::vector<std::wstring> Verbs;
        bool Pin;
        std::vector<std::wstring> Invoked;
        const wchar_t* Result;
    } cases[] = {
        {L"both pinned, accelerators aside", {L"&Open", L"Pin to Taskbar", L"Pin to &Start Menu"}, true,
         {L"App.lnk: Pin to Taskbar", L"App.lnk: Pin to &Start Menu"}, L""},
        {L"already pinned: no verb runs", {L"Unpin from Tas&kbar", L"Unpin from Start Men&u"}, true, {}, L""},
        {L"unpinned", {L"Unpin from Tas&kbar", L"Unpin from Start Men&u", L"Pin to Taskbar"}, false,
         {L"App.lnk: Unpin from Tas&kbar", L"App.lnk: Unpin from Start Men&u"}, L""},
        {L"no pin verb: not done", {L"&Open", L"Delete"}, true, {}, L"UNDONE"},
    };
    for (const auto& c : cases) {
        shell.ItemVerbs[app] = c.Verbs;
        shell.Invoked.clear();
        PinnedShortcutList().clear();
        EXPECT_EQ(Pin({app, L"", true, true, false, c.Pin}), c.Result) << c.Name;
        EXPECT_EQ(shell.Invoked, c.Invoked) << c.Name;
    }
}

TEST_F(ShortcutPinningTest, MissingShortcutsAndOldSystemsAreLeftAlone) {
    EXPECT_EQ(Pin({dir / L"Missing.lnk", dir / L"Other.lnk", true, true, true, true}), L"FILE");
    // Windows Vista has no taskbar pins and XP only the start menu's.
    shell.Running = {true, 6, 0, 0};
    shell.ItemVerbs[app] = {L"Pin to Taskbar"};
    EXPECT_EQ(Pin({app, L"", true, false, false, true}), L"");
    EXPECT_TRUE(shell.Invoked.empty());
}

TEST_F(ShortcutPinningTest, ShortcutWithoutVerbsPinsItsSecondPath) {
    const std::wstring second = dir / L"Second.lnk";
    test::WriteBytes(second, "");
    shell.ItemVerbs[second] = {L"Pin to Taskbar"};
    EXPECT_EQ(Pin({app, second, true, false, false, true}), L"");
    EXPECT_EQ(shell.Invoked, std::vector<std::wstring>{L"Second.lnk: Pin to Taskbar"});
}

TEST_F(ShortcutPinningTest, WindowsEightPinsToTheStartScreenThroughTheStartPinOption) {
    shell.Running = {true, 6, 2, 0};
    for (bool pin : {true, false}) {
        test::TRecordingShellLink link;
        EXPECT_EQ(Pin({app, L"", false, false, true, pin}), L"") << pin;
        ASSERT_EQ(link.Calls.size(), 4u);
        EXPECT_EQ(link.Calls[1], std::wstring(L"SetValue {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3} 12 19 ") +
                                     (pin ? L"2" : L"0"));
    }
}

// Windows 10: the applet copy, checked where it lies, reads its orders from
// the exchange key and answers by deleting it; nothing stays behind.
TEST_F(ShortcutPinningTest, WindowsTenPinsToTheTaskbarThroughTheApplet) {
    shell.Running = {true, 10, 0, 0};
    EXPECT_EQ(Pin({app, L"", true, false, false, true}), L"");
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_TRUE(checked[0].starts_with(SystemFolder() + L"vryn")) << checked[0];
    EXPECT_EQ(shell.AppletRead, (std::vector<std::wstring>{app, L"", L"An Taskleiste anheften", L"Pin to Tas&kbar"}));
    EXPECT_TRUE(NoAppletLeft(checked));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, PinAppletKey(checked[0])));
}

TEST_F(ShortcutPinningTest, AnUntrustedOrSilentAppletFailsAndLeavesNothing) {
    shell.Running = {true, 10, 0, 0};
    EXPECT_EQ(Pin({app, L"", true, false, false, true}, false), L"APPLET");
    EXPECT_TRUE(shell.AppletRead.empty()) << "the control panel never started";
    EXPECT_TRUE(NoAppletLeft(checked));

    checked.clear();
    shell.AppletAnswers = false;
    TPinApplets applets = Applets(true);
    applets.AnswerLimit = 200;
    EXPECT_EQ(PinShortcut({app, L"", true, false, false, true}, applets, {}), L"APPLET");
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, PinAppletKey(checked[0])));
    EXPECT_TRUE(NoAppletLeft(checked));
}

// Wine's shell offers no pin verbs and Wine has no language files of
// shell32: nothing is pinned, and the call says so. The system's version
// picks the road: Windows 10 and later the applet, which is missing here,
// older systems the verbs, of which there are none.
TEST(ShortcutPinningWine, TheSystemShellReportsThatNothingWasPinned) {
    test::TempDir dir;
    const std::wstring shortcut = dir / L"App.lnk";
    test::WriteBytes(shortcut, "");
    std::vector<std::wstring> checked;
    TPinApplets applets{dir / L"pPin32.cpl", dir / L"pPin64.cpl", [&checked](const std::wstring& file) {
                            checked.push_back(file);
                            return true;
                        }, 200};
    const bool appletRoad = CurrentPinShell().Version().major >= 10;
    const std::wstring result = PinShortcut({shortcut, L"", true, true, false, true}, applets, {});
    EXPECT_EQ(result, appletRoad ? L"APPLET" : L"UNDONE");
    EXPECT_TRUE(NoAppletLeft(checked));
}

}  // namespace
}  // namespace kf
