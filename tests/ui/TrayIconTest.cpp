#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/MessagePumping.h"
#include "tests/ui/RecordingTrayShell.h"
#include "ui/TrayIcon.h"

namespace kf {
namespace {

// What the icon's events reported, in order.
struct TEventLog : TObject {
    void Click(TObject*) { Events.push_back(L"click"); }
    void DblClick(TObject*) { Events.push_back(L"double click"); }
    void Animate(TObject* sender) { Frames.push_back(static_cast<TTrayIcon*>(sender)->IconIndex()); }
    void MouseUp(TObject*, TMouseButton button, TShiftState, int, int) {
        Events.push_back(button == TMouseButton::mbLeft ? L"left up" : L"other up");
    }
    std::vector<std::wstring> Events;
    std::vector<int> Frames;
};

class TrayIconTest : public testing::Test {
protected:
    void Mouse(TTrayIcon& icon, UINT message) { SendMessageW(icon.Handle(), WM_TRAYICON, 0, message); }
    test::TRecordingTrayShell shell;
};

TEST_F(TrayIconTest, ShownWithItsWindowTipAndBalloon) {
    {
        TTrayIcon icon(nullptr);
        icon.SetVisible(true);
        ASSERT_EQ(shell.Calls.size(), 1u);
        const NOTIFYICONDATAW& added = shell.Calls[0].Data;
        EXPECT_EQ(shell.Calls[0].Message, static_cast<DWORD>(NIM_ADD));
        EXPECT_EQ(added.cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE));
        EXPECT_EQ(added.hWnd, icon.Handle());
        EXPECT_EQ(added.uCallbackMessage, WM_TRAYICON);
        EXPECT_EQ(added.uFlags & (NIF_MESSAGE | NIF_ICON), static_cast<UINT>(NIF_MESSAGE | NIF_ICON));
        EXPECT_NE(added.hIcon, nullptr);

        icon.SetHint(std::wstring(200, L'h'));
        EXPECT_EQ(std::wstring(shell.Calls.back().Data.szTip), std::wstring(127, L'h'));
        size_t calls = shell.Calls.size();
        icon.SetHint(std::wstring(200, L'h'));  // unchanged: nothing sent
        EXPECT_EQ(shell.Calls.size(), calls);

        icon.SetBalloonTitle(L"Setup");
        icon.SetBalloonHint(L"Still working");
        icon.BalloonFlags = TBalloonFlags::bfWarning;
        icon.ShowBalloonHint();
        const NOTIFYICONDATAW& balloon = shell.Calls.back().Data;
        EXPECT_EQ(balloon.uFlags & NIF_INFO, static_cast<UINT>(NIF_INFO));
        EXPECT_EQ(balloon.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
        EXPECT_STREQ(balloon.szInfo, L"Still working");
        EXPECT_STREQ(balloon.szInfoTitle, L"Setup");
        Mouse(icon, NIN_BALLOONTIMEOUT);
        icon.SetHint(L"After the balloon");
        EXPECT_EQ(shell.Calls.back().Data.uFlags & NIF_INFO, 0u);
    }
    EXPECT_EQ(shell.Calls.back().Message, static_cast<DWORD>(NIM_DELETE));  // freed while shown
}

TEST_F(TrayIconTest, AShellRestartBringsBackOnlyAShownIcon) {
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    TTrayIcon icon(nullptr);
    SendMessageW(icon.Handle(), taskbarCreated, 0, 0);
    EXPECT_TRUE(shell.Calls.empty());
    icon.SetVisible(true);
    SendMessageW(icon.Handle(), taskbarCreated, 0, 0);
    ASSERT_EQ(shell.Calls.size(), 2u);
    EXPECT_EQ(shell.Calls[1].Message, static_cast<DWORD>(NIM_ADD));
}

TEST_F(TrayIconTest, RefusedAddAndRemoveRaiseAndChangeNothing) {
    TTrayIcon icon(nullptr);
    shell.Refuse = NIM_ADD;
    EXPECT_THROW(icon.SetVisible(true), EOutOfResources);
    EXPECT_FALSE(icon.Visible());
    shell.Refuse = NIM_DELETE;
    icon.SetVisible(true);
    EXPECT_THROW(icon.SetVisible(false), EOutOfResources);
    EXPECT_TRUE(icon.Visible());
}

// A click is a left button that went down on the icon and came up there,
// reported before the button's up event.
TEST_F(TrayIconTest, ClicksNeedTheButtonDownOnTheIcon) {
    TTrayIcon icon(nullptr);
    TEventLog log;
    icon.OnClick = TNotifyEvent::Bind<&TEventLog::Click>(&log);
    icon.OnDblClick = TNotifyEvent::Bind<&TEventLog::DblClick>(&log);
    icon.OnMouseUp = TMouseEvent::Bind<&TEventLog::MouseUp>(&log);
    for (UINT message : {WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP})
        Mouse(icon, message);
    EXPECT_EQ(log.Events,
              (std::vector<std::wstring>{L"left up", L"click", L"left up", L"double click", L"other up"}));
}

// Three images cycle 0, 1, 2, 0 while the icon shows; hidden, it stops.
TEST_F(TrayIconTest, AnAnimationCyclesThroughTheImagesWhileShown) {
    TImageList images(nullptr);
    for (LPCWSTR icon : {IDI_INFORMATION, IDI_WARNING, IDI_ERROR}) images.AddIcon(LoadIconW(nullptr, icon));
    TTrayIcon icon(nullptr);
    TEventLog log;
    icon.OnAnimate = TNotifyEvent::Bind<&TEventLog::Animate>(&log);
    icon.SetIcons(&images);
    icon.SetAnimateInterval(20);
    icon.SetAnimate(true);
    test::PumpMessagesFor(100);
    EXPECT_TRUE(log.Frames.empty()) << "hidden";
    icon.SetVisible(true);
    ASSERT_TRUE(test::PumpMessagesUntil([&] { return log.Frames.size() >= 4; })) << log.Frames.size();
    EXPECT_EQ(std::vector<int>(log.Frames.begin(), log.Frames.begin() + 4), (std::vector<int>{0, 1, 2, 0}));
    std::vector<HICON> shown;
    for (const auto& call : shell.Calls)
        if (call.Message == NIM_MODIFY) shown.push_back(call.Data.hIcon);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_NE(shown[0], shown[1]);
    icon.SetVisible(false);
    size_t frames = log.Frames.size();
    test::PumpMessagesFor(100);
    EXPECT_EQ(log.Frames.size(), frames);
}

// Wine's shell takes the icon once its notification area is up, and
// refuses it before: either way the icon tells what the shell did.
TEST(TrayIcon, TheSystemShellTakesTheIconOrRefusesItWithAnError) {
    TTrayIcon icon(nullptr);
    icon.SetHint(L"Kestrelforge");
    bool taken = true;
    try {
        icon.SetVisible(true);
    } catch (const EOutOfResources&) {
        taken = false;
    }
    EXPECT_EQ(icon.Visible(), taken);
    if (taken) {
        EXPECT_NO_THROW(icon.SetVisible(false));
    }
}

}  // namespace
}  // namespace kf
