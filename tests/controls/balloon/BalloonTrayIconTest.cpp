#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/BalloonTrayIcon.h"
#include "tests/MessagePumping.h"
#include "tests/ui/RecordingTrayShell.h"
#include "ui/Menus.h"
#include "ui/Screenshot.h"

namespace kf {
namespace {

// What the icon's events reported, in order.
struct TEventLog : TObject {
    void Show(TObject*) { Events.push_back(L"show"); }
    void Hide(TObject*) { Events.push_back(L"hide"); }
    void Timeout(TObject*) { Events.push_back(L"timeout"); }
    void UserClick(TObject*) { Events.push_back(L"user click"); }
    void DblClick(TObject*) { Events.push_back(L"double click"); }
    void Fail(TObject*, bool& retry) {
        Events.push_back(L"fail");
        retry = Events.size() < 3;
    }
    void Listen(TSxTrayIcon& icon) {
        icon.OnBalloonShow = TNotifyEvent::Bind<&TEventLog::Show>(this);
        icon.OnBalloonHide = TNotifyEvent::Bind<&TEventLog::Hide>(this);
        icon.OnBalloonTimeout = TNotifyEvent::Bind<&TEventLog::Timeout>(this);
        icon.OnBalloonUserClick = TNotifyEvent::Bind<&TEventLog::UserClick>(this);
    }
    std::vector<std::wstring> Events;
};

using TEvents = std::vector<std::wstring>;

TBalloonAnchor NoAnchor(HWND, UINT) { return {}; }

// An icon in a taskbar along the bottom of the screen.
TBalloonAnchor BottomRightTray(HWND, UINT) {
    RECT workArea;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    int y = GetSystemMetrics(SM_CYSCREEN) - 20;
    return {{workArea.right - 60, y, workArea.right - 44, y + 16}, true, ABE_BOTTOM};
}

class BalloonTrayIconTest : public testing::Test {
protected:
    BalloonTrayIconTest() {
        BalloonManager().SecondLength = 10;
        icon.FindAnchor = NoAnchor;
        icon.FadeEffect = false;
        log.Listen(icon);
    }
    ~BalloonTrayIconTest() override {
        BalloonManager().Close(nullptr, true);
        BalloonManager().SecondLength = 1000;
    }
    void Show(const std::wstring& text, unsigned timeout = 0) {
        icon.InfoText = text;
        icon.SetInfoTitle(L"Setup");
        icon.InfoTimeout = timeout;
        icon.ShowBalloon();
    }
    HWND Balloon() { return BalloonManager().Window(); }
    SIZE BalloonSize() {
        RECT r;
        GetWindowRect(Balloon(), &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    void Press(POINT at) {
        LPARAM where = MAKELPARAM(at.x, at.y);
        HWND balloon = Balloon();
        SendMessageW(balloon, WM_LBUTTONDOWN, MK_LBUTTON, where);
        SendMessageW(balloon, WM_LBUTTONUP, 0, where);
    }

    test::TRecordingTrayShell shell;
    TSxTrayIcon icon{nullptr};
    TEventLog log;
};

TEST_F(BalloonTrayIconTest, ShownWithItsOwnMessageIdAndTip) {
    {
        TSxTrayIcon shown(nullptr);
        shown.SetTip(std::wstring(200, L't'));
        EXPECT_TRUE(shell.Calls.empty()) << "inactive";
        shown.SetActive(true);
        ASSERT_EQ(shell.Calls.size(), 1u);
        const NOTIFYICONDATAW& added = shell.Calls[0].Data;
        EXPECT_EQ(shell.Calls[0].Message, static_cast<DWORD>(NIM_ADD));
        EXPECT_EQ(added.cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE));
        EXPECT_EQ(added.hWnd, shown.Handle());
        EXPECT_EQ(added.uCallbackMessage, 0xB05Au);
        EXPECT_EQ(added.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
        EXPECT_EQ(std::wstring(added.szTip), std::wstring(127, L't'));
        SendMessageW(shown.Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        EXPECT_EQ(shell.Calls.back().Message, static_cast<DWORD>(NIM_ADD));
        EXPECT_EQ(shell.Calls.back().Data.uID, added.uID);
    }
    EXPECT_EQ(shell.Calls.back().Message, static_cast<DWORD>(NIM_DELETE));
}

// The shell is asked again only while the handler asks for it.
TEST_F(BalloonTrayIconTest, ARefusedAddIsTriedAgainWhileOnFailAsks) {
    shell.Refuse = NIM_ADD;
    icon.OnFail = TSxTrayIconFailEvent::Bind<&TEventLog::Fail>(&log);
    icon.SetActive(true);
    EXPECT_EQ(shell.Calls.size(), 3u);
    EXPECT_EQ(log.Events, (TEvents{L"fail", L"fail", L"fail"}));
}

// Up to the shell's 255 characters the shell shows the balloon; beyond
// them, or when asked, the icon draws its own and clears the shell's.
TEST_F(BalloonTrayIconTest, TheShellShowsBalloonsItCanHoldAndTheIconDrawsTheRest) {
    icon.SetActive(true);
    icon.InfoFlags = TSxTrayIconInfoFlags::niifApplication;
    Show(std::wstring(255, L'x'), 7000);
    const NOTIFYICONDATAW& shellBalloon = shell.Calls.back().Data;
    EXPECT_EQ(shell.Calls.back().Message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(shellBalloon.uFlags, static_cast<UINT>(NIF_INFO));
    EXPECT_EQ(shellBalloon.dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
    EXPECT_EQ(std::wstring(shellBalloon.szInfo).size(), 255u);
    EXPECT_STREQ(shellBalloon.szInfoTitle, L"Setup");
    EXPECT_EQ(shellBalloon.uTimeout, 7000u);
    EXPECT_EQ(Balloon(), nullptr);

    struct TCase {
        const char* Name;
        size_t Length;
        bool UseOwnInfo;
    } cases[] = {{"256 characters", 256, false}, {"asked for", 10, true}};
    for (const TCase& c : cases) {
        icon.UseOwnInfo = c.UseOwnInfo;
        Show(std::wstring(c.Length, L'y'));
        EXPECT_NE(Balloon(), nullptr) << c.Name;
        EXPECT_EQ(shell.Calls.back().Data.uFlags, static_cast<UINT>(NIF_INFO)) << c.Name;
        EXPECT_STREQ(shell.Calls.back().Data.szInfo, L"") << c.Name;
    }
    icon.UseOwnInfo = false;
    Show(L"short again");
    EXPECT_EQ(Balloon(), nullptr) << "a shell balloon closes the own one";
}

// A balloon away from the tray closes when the application loses the
// activation; the tests that pump for a while put theirs over the tray, so
// another program's window coming up cannot close it.
TEST_F(BalloonTrayIconTest, TheOwnBalloonHidesAfterItsTimeAndStaysWithoutOne) {
    icon.FindAnchor = BottomRightTray;
    icon.UseOwnInfo = true;
    Show(L"Copying files", 3000);  // three short seconds
    EXPECT_TRUE(test::PumpMessagesUntil([&] { return !Balloon(); }));
    EXPECT_EQ(log.Events, (TEvents{L"show", L"timeout", L"hide"}));

    log.Events.clear();
    Show(L"Copying files", 999);  // less than a second: no time-out
    test::PumpMessagesFor(100);
    EXPECT_NE(Balloon(), nullptr);
    EXPECT_EQ(log.Events, (TEvents{L"show"}));
}

TEST_F(BalloonTrayIconTest, AClickOnTheBalloonIsReportedAndTheCloseButtonOnlyCloses) {
    icon.UseOwnInfo = true;
    Show(L"Click me");
    Press({12, BalloonSize().cy - 12});
    EXPECT_EQ(Balloon(), nullptr);
    EXPECT_EQ(log.Events, (TEvents{L"show", L"user click", L"hide"}));

    log.Events.clear();
    Show(L"Close me");
    Press({BalloonSize().cx - 14, 14});
    EXPECT_EQ(Balloon(), nullptr);
    EXPECT_EQ(log.Events, (TEvents{L"show", L"hide"}));
}

// A second balloon replaces the first; one asked for while a balloon is
// being set up (here from its show event) is dropped.
TEST_F(BalloonTrayIconTest, OneBalloonAtATime) {
    icon.UseOwnInfo = true;
    Show(L"First");
    HWND first = Balloon();
    struct TAsksAgain : TObject {
        TSxTrayIcon* Icon;
        int Shown = 0;
        void Show(TObject*) {
            ++Shown;
            Icon->ShowBalloon();
        }
    } second;
    TSxTrayIcon other(nullptr);
    second.Icon = &other;
    other.FindAnchor = NoAnchor;
    other.UseOwnInfo = true;
    other.InfoText = L"Second";
    other.OnBalloonShow = TNotifyEvent::Bind<&TAsksAgain::Show>(&second);
    other.ShowBalloon();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(log.Events, (TEvents{L"show", L"hide"}));
    EXPECT_EQ(second.Shown, 1);
    EXPECT_NE(Balloon(), nullptr);
}

TEST_F(BalloonTrayIconTest, AFadingBalloonFadesInAndOut) {
    icon.FindAnchor = BottomRightTray;
    icon.UseOwnInfo = true;
    icon.FadeEffect = true;
    Show(L"Fading", 5000);
    BYTE alpha = 0;
    GetLayeredWindowAttributes(Balloon(), nullptr, &alpha, nullptr);
    EXPECT_LT(alpha, 255);
    EXPECT_TRUE(test::PumpMessagesUntil([&] { return !Balloon(); }));
    EXPECT_EQ(log.Events, (TEvents{L"show", L"timeout", L"hide"}));
}

// A double click clicks the menu's default item first.
TEST_F(BalloonTrayIconTest, ADoubleClickRunsTheDefaultMenuItem) {
    TPopupMenu menu(nullptr);
    struct TClicks : TObject {
        void Click(TObject* item) { Clicked.push_back(static_cast<TMenuItem*>(item)->Caption()); }
        std::vector<std::wstring> Clicked;
    } clicks;
    for (const wchar_t* caption : {L"Open", L"Restore"}) {
        auto* item = new TMenuItem(&menu);
        item->SetCaption(caption);
        item->Default = std::wstring(caption) == L"Restore";
        item->OnClick = TNotifyEvent::Bind<&TClicks::Click>(&clicks);
        menu.Items().Add(item);
    }
    icon.SetPopupMenu(&menu);
    icon.OnDblClick = TNotifyEvent::Bind<&TEventLog::DblClick>(&log);
    SendMessageW(icon.Handle(), WM_SXTRAYICON, 0, WM_LBUTTONDBLCLK);
    EXPECT_EQ(clicks.Clicked, (std::vector<std::wstring>{L"Restore"}));
    EXPECT_EQ(log.Events, (TEvents{L"double click"}));
}

// The balloon over a taskbar at the bottom: a warning with a long text,
// its tail pointing down at the icon.
TEST_F(BalloonTrayIconTest, TheOwnBalloonAsTheUserSeesIt) {
    icon.FindAnchor = BottomRightTray;
    icon.InfoFlags = TSxTrayIconInfoFlags::niifWarning;
    std::wstring text = L"The setup needs the files of the second disc. ";
    while (text.size() < 300) text += L"Put the disc into the drive and click here to go on. ";
    Show(text);
    ASSERT_NE(Balloon(), nullptr);
    test::PumpMessagesFor(200);
    SaveWindowScreenshot(Balloon(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\balloon.png");

    RECT r;
    GetWindowRect(Balloon(), &r);
    SIZE size = BalloonSize();
    EXPECT_GE(size.cx, 370);
    auto shot = CaptureScreen(r);
    const COLORREF body = GetSysColor(COLOR_INFOBK);
    auto pixel = [&](int x, int y) { return GetPixel(shot->Canvas().Handle(), x, y); };
    EXPECT_EQ(pixel(size.cx - 3, size.cy / 2), body) << "the body";
    EXPECT_EQ(pixel(size.cx - 22, size.cy - 5), body) << "the tail at the bottom right";
    EXPECT_NE(pixel(25, size.cy - 5), body) << "no tail at the bottom left";
    int iconPixels = 0;
    for (int y = 10; y < 26; ++y)
        for (int x = 10; x < 26; ++x) iconPixels += pixel(x, y) != body;
    EXPECT_GT(iconPixels, 40) << "the warning icon";
    int iconCentre = BottomRightTray(nullptr, 0).Rect.left + 8;
    EXPECT_LE(std::abs(r.right - 20 - iconCentre), 2) << "the tail's tip points at the icon";
}

}  // namespace
}  // namespace kf
