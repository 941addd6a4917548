#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageRegistry.h"
#include "dialogs/PageTransition.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "ui/Bitmap.h"
#include "ui/Screenshot.h"
#include "ui/WinControl.h"

namespace kf {
namespace {

std::wstring Fixture(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\" + name; }

// The client area of Window as it is drawn now (its own surface, so that a
// frame painted without a message loop is seen).
std::unique_ptr<TBitmap> Capture(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    auto shot = std::make_unique<TBitmap>(client.right, client.bottom);
    HDC dc = GetDC(window);
    BitBlt(shot->Canvas().Handle(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    GdiFlush();
    return shot;
}

// Red, green and blue of a captured pixel.
uint32_t Rgb(const TBitmap& shot, int x, int y) { return shot.ScanLine(y)[x] & 0xFFFFFF; }

// A clock that moves 20 ms on every look and never waits; at the frame
// past the middle of the time it lets the test look at the window.
class TSteppingClock : public ITransitionClock {
public:
    explicit TSteppingClock(std::function<void()> atMiddle) : atMiddle_(std::move(atMiddle)) { SetTransitionClock(this); }
    ~TSteppingClock() override { SetTransitionClock(nullptr); }
    DWORD Now() override { return now_ += 20; }
    void Pause(DWORD milliseconds) override {
        ++pauses;
        if (milliseconds == 1 && !middleSeen_ && now_ - start_ >= 200) {
            middleSeen_ = true;
            atMiddle_();
        }
    }
    int pauses = 0;

private:
    std::function<void()> atMiddle_;
    DWORD start_ = 1000, now_ = 1000;
    bool middleSeen_ = false;
};

TPoolTemplate* waitingPage = nullptr;
void CALLBACK CancelWaitingPage(HWND, UINT, UINT_PTR, DWORD) { waitingPage->PageResult = 2; }

class Transitions : public testing::Test {
protected:
    void SetUp() override {
        SetSilent(false);
        InitDialogRuntime(folder.Path());
        for (std::wstring name : {L"slide-one.dfm", L"slide-two.dfm"}) {
            CopyFileW(Fixture(name.c_str()).c_str(), (folder / name).c_str(), FALSE);
            test::WriteBytes(folder / (name + L".zovf"), "");  // no page rules
        }
        ASSERT_NE(RegisterDialogPage(L"1", folder / L"slide-one.dfm"), -1);
        ASSERT_NE(RegisterDialogPage(L"2", folder / L"slide-two.dfm"), -1);
        OverrideScriptVariable(L"FXTIME", L"400", L"test");
        OverrideScriptVariable(L"WIZARD", L"", L"test");
    }
    void TearDown() override { FreeDialogRuntime(); }

    // Shows page one, then page two with FX; Middle sees the window halfway.
    HWND ShowBoth(const wchar_t* fx, std::function<void(HWND oldWindow)> middle, TSteppingClock** used = nullptr) {
        OverrideScriptVariable(L"FX", fx, L"test");
        std::wstring action;
        HWND first = reinterpret_cast<HWND>(ShowDialogPage(L"1", action, false));
        TSteppingClock clock([&] { middle(first); });
        HWND second = reinterpret_cast<HWND>(ShowDialogPage(L"2", action, false));
        pauses = clock.pauses;
        return second;
    }

    std::wstring Shot(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + name; }

    test::TempDir folder;
    int pauses = 0;
};

TEST_F(Transitions, SlideMovesThePagesAcrossTheOldWindow) {
    std::unique_ptr<TBitmap> middle;
    HWND second = ShowBoth(L"SLIDE", [&](HWND old) {
        middle = Capture(old);
        SaveCapture(*middle, Shot(L"transition-slide-middle.png"));
    });
    ASSERT_TRUE(middle);
    int w = middle->Width(), h = middle->Height();
    // Page one moved left by about half its width: red still on the left,
    // page two's blue coming in on the right.
    EXPECT_EQ(Rgb(*middle, w / 8, h / 3), 0xFF0000u);
    EXPECT_EQ(Rgb(*middle, w - w / 8, h / 3), 0x0000FFu);
    EXPECT_GT(pauses, 10);

    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_EQ(GetWindowLongPtrW(second, GWL_EXSTYLE) & WS_EX_LAYERED, 0) << "opaque again at the end";
    test::DispatchPendingMessages();
    auto end = Capture(second);
    SaveCapture(*end, Shot(L"transition-slide-end.png"));
    EXPECT_EQ(Rgb(*end, w / 8, h / 3), 0x0000FFu);
    EXPECT_EQ(Rgb(*end, w - w / 8, h / 3), 0x0000FFu);
}

TEST_F(Transitions, BackSlidesTheOtherWayAndFadeBlends) {
    OverrideScriptVariable(L"WIZARD", L"BACK", L"test");
    std::unique_ptr<TBitmap> middle;
    ShowBoth(L"SLIDE", [&](HWND old) { middle = Capture(old); });
    ASSERT_TRUE(middle);
    int w = middle->Width(), h = middle->Height();
    EXPECT_EQ(Rgb(*middle, w / 8, h / 3), 0x0000FFu) << "page two comes in from the left";
    EXPECT_EQ(Rgb(*middle, w - w / 8, h / 3), 0xFF0000u);

    OverrideScriptVariable(L"WIZARD", L"", L"test");
    ShowBoth(L"FADE", [&](HWND old) {
        middle = Capture(old);
        SaveCapture(*middle, Shot(L"transition-fade-middle.png"));
    });
    uint32_t mixed = Rgb(*middle, w / 2, h / 3);
    EXPECT_GT(mixed >> 16, 0x40u);
    EXPECT_GT(mixed & 0xFF, 0x40u);
}

TEST_F(Transitions, WithoutFxThePageSimplyShows) {
    for (const wchar_t* fx : {L"NONE", L"fade", L""}) {
        bool middleSeen = false;
        HWND second = ShowBoth(fx, [&](HWND) { middleSeen = true; });
        EXPECT_FALSE(middleSeen) << WideToUtf8(fx);
        EXPECT_EQ(pauses, 0);
        EXPECT_TRUE(IsWindowVisible(second));
        test::DispatchPendingMessages();
        if (*fx == L'N') SaveCapture(*Capture(second), Shot(L"transition-off-end.png"));
    }
}

TEST_F(Transitions, AClickDuringTheTransitionEndsTheNewPageAfterIt) {
    OverrideScriptVariable(L"FX", L"SLIDE", L"test");
    std::wstring action;
    ShowDialogPage(L"1", action, false);
    auto* second = dynamic_cast<TPoolTemplate*>(GetDialogPage(L"2"));
    ASSERT_TRUE(second);
    TSteppingClock clock([&] {
        auto* next = dynamic_cast<TWinControl*>(second->FindComponent(L"NextButton"));
        PostMessageW(next->Handle(), BM_CLICK, 0, 0);
    });
    PrepareDialogPage(L"2");
    // Should the click be lost, the page ends as cancelled instead of waiting forever.
    waitingPage = second;
    UINT_PTR guard = SetTimer(nullptr, 0, 5000, &CancelWaitingPage);
    EXPECT_EQ(ShowDialogPage(L"2", action, true), 6);
    KillTimer(nullptr, guard);
    EXPECT_GT(clock.pauses, 0);
}

TEST(TransitionEasing, CurvesAndLimits) {
    EXPECT_EQ(Ease(TTransitionEasing::Spline, 0.02f), 0.0f) << "below 0 there, limited";
    EXPECT_NEAR(Ease(TTransitionEasing::Spline, 0.5f), 0.5f, 1e-6);
    EXPECT_EQ(Ease(TTransitionEasing::Spline, 0.99f), 1.0f);
    for (float t : {0.1f, 0.37f, 0.8f}) EXPECT_FLOAT_EQ(Ease(TTransitionEasing::Cubic, t), t);
    EXPECT_NEAR(Ease(TTransitionEasing::Cosine, 0.25f), 0.1464466f, 1e-5);
    EXPECT_EQ(Ease(TTransitionEasing::Linear, 1.5f), 1.0f);
    EXPECT_EQ(Ease(TTransitionEasing::Linear, -0.5f), 0.0f);
}

}  // namespace
}  // namespace kf
