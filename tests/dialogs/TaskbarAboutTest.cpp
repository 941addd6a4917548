#include <gtest/gtest.h>

#include <windows.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "dialogs/ServiceForm.h"
#include "tests/MessagePumping.h"
#include "tests/engine/RecordingMessageBoxes.h"
#include "tests/engine/RecordingTaskbar.h"

namespace kf {
namespace {

class TaskbarAboutTest : public testing::Test {
protected:
    void SetUp() override {
        SetTaskbarButton(&taskbar_);
        previousBoxes_ = SetMessageBoxSeam(&boxes_);
        SetModelessPageWindow(page_);
    }
    void TearDown() override {
        SetModelessPageWindow(nullptr);
        SetMessageBoxSeam(previousBoxes_);
        SetTaskbarButton(nullptr);
        DestroyWindow(page_);
    }

    static MSG Command(HWND window, WORD code) {
        MSG message{};
        message.hwnd = window;
        message.message = WM_COMMAND;
        message.wParam = MAKEWPARAM(0, code);
        return message;
    }

    test::TRecordingTaskbar taskbar_;
    test::TRecordingMessageBoxes boxes_;
    IMessageBoxSeam* previousBoxes_ = nullptr;
    HWND page_ = CreateWindowExW(0, L"STATIC", L"page", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
};

// A refused button is asked for again at the next tick; once it is there
// the timer stops.
TEST_F(TaskbarAboutTest, ButtonIsAddedAgainUntilTheShellTakesIt) {
    taskbar_.ThumbRefusals = 1;
    TServiceTimer& timer = ImageListPool().TimerWin7;
    timer.SetInterval(20);
    timer.SetEnabled(true);
    test::PumpMessagesUntil([&] { return !timer.Enabled(); });
    timer.SetInterval(314);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(taskbar_.ThumbAttempts, 2);
    EXPECT_EQ(taskbar_.ThumbTooltip, L"About Kestrelforge#0");
    ASSERT_NE(taskbar_.ThumbImages, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(taskbar_.ThumbImages), 1);
}

TEST_F(TaskbarAboutTest, OnlyAClickOnTheButtonShowsTheAboutBox) {
    EXPECT_FALSE(ImageListPool().ApplicationEventsMessage(Command(page_, 0)));
    EXPECT_FALSE(ImageListPool().ApplicationEventsMessage(Command(nullptr, THBN_CLICKED)));
    EXPECT_TRUE(boxes_.Shown.empty());

    EXPECT_TRUE(ImageListPool().ApplicationEventsMessage(Command(page_, THBN_CLICKED)));
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Owner, page_);
    EXPECT_EQ(boxes_.Shown[0].Caption, L"Kestrelforge Wizard");
    EXPECT_EQ(boxes_.Shown[0].Text.rfind(L"Kestrelforge Wizard", 0), 0u);
    EXPECT_EQ(boxes_.Shown[0].Style, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
    // Paused while the box shows, then back.
    ASSERT_GE(taskbar_.States.size(), 2u);
    EXPECT_EQ(taskbar_.States[taskbar_.States.size() - 2], TTaskbarProgress::Paused);
}

}  // namespace
}  // namespace kf
