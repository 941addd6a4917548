#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "engine/core/MessageTable.h"
#include "engine/platform/RawResource.h"
#include "startwindow/StartupWindows.h"
#include "tests/engine/TestFiles.h"
#include "ui/Application.h"
#include "ui/Bitmap.h"
#include "ui/Screenshot.h"

namespace kf {
namespace {

TEST(StartupWindows, PlacedBelowTheSplashAndKeptOnScreen) {
    const struct {
        const char* What;
        RECT Splash;
        SIZE Screen, Window;
        POINT Expected;
    } cases[] = {
        {"centred 400 x 300 splash on 1920 x 1080", {760, 390, 1160, 690}, {1920, 1080}, {375, 120}, {1010, 715}},
        {"tall splash: top pulled up", {362, 34, 662, 734}, {1024, 768}, {375, 120}, {562, 768 - 45 - 120}},
        {"splash at the right edge: left pulled back", {1400, 10, 1900, 110}, {1920, 1080}, {375, 120},
         {1920 - 25 - 375, 135}},
        {"odd width: half truncated", {0, 0, 401, 100}, {1920, 1080}, {375, 120}, {250, 125}},
    };
    for (const auto& c : cases) {
        POINT at = PlaceBelowSplash(c.Splash, c.Screen, c.Window);
        EXPECT_EQ(at.x, c.Expected.x) << c.What;
        EXPECT_EQ(at.y, c.Expected.y) << c.What;
    }
}

// The clock the progress bar's repaints follow, moved by the tests.
ULONGLONG fakeNow = 0;
ULONGLONG WINAPI FakeTicks() { return fakeNow; }

class StartupWindowsShown : public testing::Test {
protected:
    test::TempDir exeFolder, supportDir;
    std::wstring Folder(const test::TempDir& dir) const { return dir.Path() + L"\\"; }
    // Both windows painted now, for the screenshot.
    static void PaintNow(TStartupWindows& windows) {
        Application().ProcessMessages();
        for (HWND window : {windows.Splash()->Handle(), windows.Window()})
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
};

TEST_F(StartupWindowsShown, WithoutSetupBmpOnlyTheStartupWindowShows) {
    TStartupWindows windows({10, 0, false, false}, nullptr, FakeTicks);
    const HWND active = GetActiveWindow();
    windows.Show(Folder(exeFolder), Folder(supportDir));
    TSetupInit& init = *windows.Init();
    EXPECT_EQ(windows.Splash(), nullptr);
    EXPECT_TRUE(IsWindowVisible(windows.Window()));
    EXPECT_EQ(GetActiveWindow(), active) << "the frameless window is shown without taking the activation";
    ASSERT_NE(init.LogoImage, nullptr);
    EXPECT_EQ(init.LogoImage->Name(), L"AeroPngImage1");
    EXPECT_EQ(init.LogoImage->BoundsRect().left, 16);
    EXPECT_EQ(init.LogoImage->Width(), 32);
    EXPECT_TRUE(init.GlowLabel1->Visible());
    EXPECT_FALSE(init.Label1->Visible());
    EXPECT_EQ(init.GlowLabel1->Text(), DefaultMessageText(kMsgStartupText));
    // Windows 10 and later: no caption, no border, white text.
    EXPECT_EQ(init.Text(), L"");
    EXPECT_EQ(GetWindowLongPtrW(windows.Window(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(init.GlowLabel1->Font().Color(), clWhite);
    EXPECT_EQ(init.GetCornerPreference(), 2);
    EXPECT_TRUE(init.DoubleBuffered());
    EXPECT_FALSE(init.ProgressBar->DoubleBuffered());

    fakeNow = 1000;
    windows.SetProgressRange(5);
    HWND bar = init.ProgressBar->Handle();
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 5);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 1);
    // Steps within a frame of the last shown position are held, not
    // painted; the first step after the frame shows them all.
    fakeNow += 15;
    windows.StepProgress();
    windows.StepProgress();
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 1);
    fakeNow += 1;
    windows.StepProgress();
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 4);
    fakeNow += 100;
    windows.StepProgress();
    windows.StepProgress();
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 5) << "the maximum holds";
    HWND window = windows.Window();
    windows.Close();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(windows.Window(), nullptr);
}

// Prepared, the window is made at its place with its logo decoded from the
// resource, nothing is on screen and no file is written yet: the logo goes
// to the support folder on the extraction's thread.
TEST_F(StartupWindowsShown, PreparedAtItsPlaceWithoutShowingOrWritingAnything) {
    TStartupWindows windows({10, 0, false, false});
    windows.Prepare(Folder(exeFolder), Folder(supportDir));
    const std::wstring logo = Folder(supportDir) + L"kestrelforge.png";
    EXPECT_EQ(GetFileAttributesW(logo.c_str()), INVALID_FILE_ATTRIBUTES) << "written by the extraction's thread";
    EXPECT_EQ(windows.Init()->LogoImage->PngImage().Width(), 32);
    ASSERT_NE(windows.Window(), nullptr);
    EXPECT_FALSE(IsWindowVisible(windows.Window()));
    RECT prepared;
    GetWindowRect(windows.Window(), &prepared);
    const int width = windows.Init()->Width(), height = windows.Init()->Height();
    EXPECT_EQ(prepared.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(prepared.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    EXPECT_EQ(prepared.right - prepared.left, width);

    // A longer file there is replaced whole.
    test::WriteBytes(supportDir / L"kestrelforge.png", std::string(RawDataResource(nullptr, L"ANTIVB")) + "tail");
    windows.WriteLogo(Folder(supportDir));
    EXPECT_EQ(ReadPictureFile(logo), std::string(RawDataResource(nullptr, L"ANTIVB")));
    HWND made = windows.Window();
    windows.Show(Folder(exeFolder), Folder(supportDir));
    EXPECT_EQ(windows.Window(), made) << "shown as prepared, not made again";
    EXPECT_TRUE(IsWindowVisible(windows.Window()));
    RECT shown;
    GetWindowRect(windows.Window(), &shown);
    EXPECT_TRUE(EqualRect(&shown, &prepared)) << "not moved";
}

int logoPaints = 0;
WNDPROC paintedWindowProc = nullptr;

LRESULT CALLBACK CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) ++logoPaints;
    return CallWindowProcW(paintedWindowProc, window, message, wParam, lParam);
}

// The payload's own logo replaces the window's and is painted; a logo file
// the payload left as the window wrote it is neither decoded nor painted
// again.
TEST_F(StartupWindowsShown, TheLogoIsLoadedAgainOnlyWhenThePayloadReplacedIt) {
    TStartupWindows windows({10, 0, false, false});
    windows.Show(Folder(exeFolder), Folder(supportDir));
    windows.WriteLogo(Folder(supportDir));
    Application().ProcessMessages();
    const std::wstring logo = Folder(supportDir) + L"kestrelforge.png";
    TPngImage& shown = windows.Init()->LogoImage->PngImage();
    paintedWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(windows.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountPaints)));
    logoPaints = 0;
    windows.ReloadLogo(logo);
    EXPECT_EQ(logoPaints, 0);
    EXPECT_EQ(shown.Width(), 32);

    TPngImage payloadLogo;
    payloadLogo.CreateBlank(pctRgb, 48, 40);
    payloadLogo.SaveToFile(logo);
    windows.ReloadLogo(logo);
    EXPECT_GE(logoPaints, 1);
    EXPECT_EQ(shown.Width(), 48);
    SetWindowLongPtrW(windows.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(paintedWindowProc));
}

TEST_F(StartupWindowsShown, OlderWindowsKeepTheCaptionAndWindows8Fades) {
    TStartupWindows seven({6, 1, false, true});
    seven.Show(Folder(exeFolder), Folder(supportDir));
    EXPECT_EQ(seven.Init()->Text(), DefaultMessageText(kMsgStartupCaption));
    EXPECT_EQ(seven.Init()->AlphaBlendValue(), 0);
    EXPECT_FALSE(seven.Init()->DoubleBuffered());  // themed, without composition
    EXPECT_NE(GetWindowLongPtrW(seven.Window(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(GetActiveWindow(), seven.Window()) << "its caption shows it active";
    seven.Close();

    TStartupWindows eight({6, 2, false, true});
    eight.Show(Folder(exeFolder), Folder(supportDir));
    EXPECT_EQ(eight.Init()->AlphaBlendValue(), 224);
    EXPECT_NE(GetWindowLongPtrW(eight.Window(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

TEST_F(StartupWindowsShown, SplashFromSetupBmpAndTheWindowBelowIt) {
    TBitmap picture(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) picture.ScanLine(y)[x] = 0x203060u + static_cast<uint32_t>((x / 2) << 16 | (y / 2));
    picture.SaveToFile(Folder(exeFolder) + L"setup.bmp");
    TStartupWindows windows({6, 1, false, true});
    windows.Prepare(Folder(exeFolder), Folder(supportDir));
    EXPECT_EQ(windows.Splash(), nullptr) << "not shown yet";
    // The start-up window is made below the splash's place, and stays there.
    const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT splashAt{(screen.cx - 400) / 2, (screen.cy - 300) / 2, (screen.cx + 400) / 2, (screen.cy + 300) / 2};
    POINT at = PlaceBelowSplash(splashAt, screen, {windows.Init()->Width(), windows.Init()->Height()});
    RECT made;
    GetWindowRect(windows.Window(), &made);
    EXPECT_EQ(made.left, at.x);
    EXPECT_EQ(made.top, at.y);
    windows.Show(Folder(exeFolder), Folder(supportDir));
    ASSERT_NE(windows.Splash(), nullptr);
    TSetupSplash& splash = *windows.Splash();
    RECT splashShown;
    GetWindowRect(splash.Handle(), &splashShown);
    EXPECT_TRUE(EqualRect(&splashShown, &splashAt));
    EXPECT_EQ(windows.Init()->Left(), at.x);
    EXPECT_EQ(windows.Init()->Top(), at.y);
    windows.SetProgressRange(3);
    PaintNow(windows);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SaveScreenshot(area, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\startup-windows.png");

    // Closing hides both windows and waits for nothing: a message posted
    // before it is still queued after it, and the window shown next (the
    // first page) is the foreground one.
    HWND splashWindow = splash.Handle(), window = windows.Window();
    constexpr UINT posted = WM_APP + 5;
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), posted, 0, 0));
    windows.Close();
    EXPECT_EQ(windows.Splash(), nullptr);
    EXPECT_FALSE(IsWindowVisible(splashWindow));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_NE(HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE, 0) << "closing dispatched the queue";
    MSG message;
    PeekMessageW(&message, nullptr, posted, posted, PM_REMOVE);
    HWND page = CreateWindowExW(0, L"STATIC", L"page", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
    ShowWindow(page, SW_SHOW);
    EXPECT_EQ(GetForegroundWindow(), page);
    DestroyWindow(page);
}

TEST_F(StartupWindowsShown, UnreadablePicturesAndAMissingLogoRaise) {
    {
        test::WriteBytes(exeFolder / L"setup.bmp", "BMnot a bitmap");
        TStartupWindows windows({10, 0, false, false});
        EXPECT_THROW(windows.Show(Folder(exeFolder), Folder(supportDir)), EEngineError);
    }
    TStartupWindows noLogo({10, 0, false, false}, GetModuleHandleW(L"kernel32.dll"));
    EXPECT_THROW(noLogo.Show(Folder(supportDir), Folder(supportDir)), EEngineError);
    TStartupWindows unwritable({10, 0, false, false});
    unwritable.Prepare(Folder(supportDir), Folder(supportDir));
    EXPECT_THROW(unwritable.WriteLogo(Folder(supportDir) + L"missing\\"), EEngineError);
}

}  // namespace
}  // namespace kf
