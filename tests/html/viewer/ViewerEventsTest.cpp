// The standard events a page file binds to the viewer, each raised once by
// its window message; a handler that takes a key or the wheel keeps it from
// the viewer; the frame of each border style, with a screenshot. The checks
// of the focus and of the screen run with the page in front (ForegroundRun.h).
#include <gtest/gtest.h>

#include <string>

#include "tests/ForegroundRun.h"
#include "tests/MessagePumping.h"
#include "tests/html/ViewerEventPage.h"
#include "tests/ui/ScreenPixel.h"
#include "ui/Screenshot.h"
#include "ui/StdClasses.h"

using namespace kf;
using namespace kf::test;

namespace {

class ViewerEvents : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterStandardClasses();
        RegisterHtmlViewerClass();
    }
    void SetUp() override {
        viewer = &LoadViewerEventPage(page);
        SetWindowPos(page.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        page.Show();
        Restart();
    }
    // The text from its top, the focus in the viewer and an empty log: how
    // each test, and each run again of one, begins.
    void Restart() {
        viewer->LoadTextFromString(LongText());
        DispatchPendingMessages();
        SetFocus(viewer->Handle());
        page.Log.clear();
    }
    // Brings the page to the front, then restarts it.
    void RestartInFront(TFrontWatch& watch) {
        watch.Bring(page.Handle());
        Restart();
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(viewer->Handle(), message, wParam, lParam);
    }
    int ScrollPosition() { return GetScrollPos(viewer->Handle(), SB_VERT); }
    void EachMessageRaisesItsEvent(TFrontWatch& watch);
    void EachBorderStyleFrames(TFrontWatch& watch);

    TViewerEventPage page{nullptr};
    THtmlViewer* viewer = nullptr;
};

// Takes every key and the wheel.
struct TInputTaker : TObject {
    void Key(TObject*, uint16_t& key, TShiftState) { key = 0; }
    void Wheel(TObject*, TShiftState, int, POINT, bool& handled) { handled = true; }
};

}  // namespace

TEST_F(ViewerEvents, EachMessageRaisesItsEventOnce) {
    RunInFront([this](TFrontWatch& watch) { EachMessageRaisesItsEvent(watch); });
}

void ViewerEvents::EachMessageRaisesItsEvent(TFrontWatch& watch) {
    RestartInFront(watch);
    const HWND focus = GetFocus();
    if (!watch.Kept()) return;
    ASSERT_EQ(focus, viewer->Handle());
    const LPARAM at = MAKELPARAM(30, 20);
    POINT screen{30, 20};
    ClientToScreen(viewer->Handle(), &screen);
    TDragMessage drag{.Source = &page, .Pos = {30, 20}};
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const wchar_t* event;
    } cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, at, L"OnMouseDown"},
        {WM_MOUSEMOVE, MK_LBUTTON, at, L"OnMouseMove"},
        {WM_LBUTTONUP, 0, at, L"OnMouseUp"},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, at, L"OnMouseDown"},
        {WM_LBUTTONUP, 0, at, L"OnMouseUp"},
        {WM_RBUTTONDOWN, MK_RBUTTON, at, L"OnMouseDown"},
        {WM_RBUTTONUP, 0, at, L"OnMouseUp"},
        {WM_MBUTTONDOWN, MK_MBUTTON, at, L"OnMouseDown"},
        {WM_MBUTTONUP, 0, at, L"OnMouseUp"},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(screen.x, screen.y), L"OnMouseWheel"},
        {WM_KEYDOWN, VK_DOWN, 0, L"OnKeyDown"},
        {WM_KEYUP, VK_DOWN, 0, L"OnKeyUp"},
        {WM_CHAR, 'a', 0, L"OnKeyPress"},
        {WM_SYSKEYDOWN, 'X', KF_ALTDOWN << 16, L"OnKeyDown"},
        {WM_SYSKEYUP, 'X', KF_ALTDOWN << 16, L"OnKeyUp"},
        {CM_DRAG, 0, 0, L"OnDragOver"},  // enter, move and leave, sent by SendDragMessage
        {CM_DRAG, 0, 0, L"OnDragOver"},
        {CM_DRAG, 0, 0, L"OnDragOver"},
        {CM_DRAG, 0, 0, L"OnDragDrop"},
        {WM_KILLFOCUS, 0, 0, L"OnExit"},
        {WM_SETFOCUS, 0, 0, L"OnEnter"},
    };
    const TDragMessageKind drags[] = {TDragMessageKind::dmDragEnter, TDragMessageKind::dmDragMove,
                                      TDragMessageKind::dmDragLeave, TDragMessageKind::dmDragDrop};
    size_t dragIndex = 0;
    for (const Case& c : cases) {
        page.Log.clear();
        if (c.message == CM_DRAG) {
            drag.Kind = drags[dragIndex++];
            drag.Accept = false;
            SendDragMessage(viewer->Handle(), drag);
        } else {
            Send(c.message, c.wParam, c.lParam);
        }
        EXPECT_EQ(page.Log, std::vector<std::wstring>{c.event}) << std::hex << c.message << " " << dragIndex;
        // A drag-over handler is asked with the drop accepted; the drop is not asked.
        if (c.message == CM_DRAG) {
            EXPECT_EQ(drag.Accept, drag.Kind != TDragMessageKind::dmDragDrop);
        }
    }
    // The messages the viewer handles itself still reach it.
    EXPECT_GT(ScrollPosition(), 0);
    // A drag message that no drag sends (another program's, say) is dropped.
    page.Log.clear();
    Send(CM_DRAG, 0, reinterpret_cast<LPARAM>(&drag));
    Send(CM_DRAG, 0, 0x1234);
    EXPECT_TRUE(page.Log.empty());
    watch.Kept();
}

TEST_F(ViewerEvents, AHandlerThatTakesAKeyOrTheWheelKeepsItFromTheViewer) {
    TInputTaker taker;
    viewer->OnKeyDown = TKeyEvent::Bind<&TInputTaker::Key>(&taker);
    viewer->OnMouseWheel = TMouseWheelEvent::Bind<&TInputTaker::Wheel>(&taker);
    Send(WM_KEYDOWN, VK_NEXT);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA));
    EXPECT_EQ(ScrollPosition(), 0);

    // Without them the same messages scroll, unless the wheel is switched off.
    viewer->OnKeyDown = {};
    viewer->OnMouseWheel = {};
    Send(WM_KEYDOWN, VK_NEXT);
    const int paged = ScrollPosition();
    EXPECT_GT(paged, 0);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA));
    EXPECT_GT(ScrollPosition(), paged);
    const int wheeled = ScrollPosition();
    viewer->SetHtOptions(viewer->HtOptions() | (1u << htNoWheelMouse));
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA));
    EXPECT_EQ(ScrollPosition(), wheeled);
}

// A single frame always, never, or while the viewer has the focus; the
// hidden frame keeps its room, so that the focus moves no text.
TEST_F(ViewerEvents, EachBorderStyleFramesTheViewerAsItSays) {
    RunInFront([this](TFrontWatch& watch) { EachBorderStyleFrames(watch); });
}

void ViewerEvents::EachBorderStyleFrames(TFrontWatch& watch) {
    RestartInFront(watch);
    struct Case {
        THTMLBorderStyle style;
        bool focused, frame, room;
        const wchar_t* shot;
    } cases[] = {
        {THTMLBorderStyle::htNone, true, false, false, L"none"},
        {THTMLBorderStyle::htSingle, false, true, true, L"single"},
        {THTMLBorderStyle::htFocused, false, false, true, L"focused-without-focus"},
        {THTMLBorderStyle::htFocused, true, true, true, L"focused"},
    };
    for (const Case& c : cases) {
        viewer->SetBorderStyle(c.style);
        SetFocus(c.focused ? viewer->Handle() : page.Handle());
        RedrawWindow(viewer->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        DispatchPendingMessages();
        RECT client{}, window{};
        GetClientRect(viewer->Handle(), &client);
        GetWindowRect(viewer->Handle(), &window);
        const int border = c.room ? 1 : 0;
        EXPECT_EQ(client.bottom, window.bottom - window.top - 2 * border) << WideToUtf8(c.shot);
        // The top-left pixel of the window, and one on its left edge. The frame
        // lies outside the client area, painted by the system and the viewer
        // on the window, which only the screen shows: the check waits for the
        // screen to show it, with the page in front.
        const auto framed = [&](int y) { return ScreenPixel(viewer->Handle(), -border, y) != clWhite; };
        PumpMessagesUntil([&] { return framed(-border) == c.frame && framed(100) == c.frame; });
        const TColor corner = ScreenPixel(viewer->Handle(), -border, -border);
        const TColor edge = ScreenPixel(viewer->Handle(), -border, 100);
        if (!watch.Kept()) return;
        EXPECT_EQ(corner != clWhite, c.frame) << WideToUtf8(c.shot) << " " << std::hex << corner;
        EXPECT_EQ(edge != clWhite, c.frame) << WideToUtf8(c.shot) << " " << std::hex << edge;
        SaveWindowScreenshot(viewer->Handle(),
                             std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-viewer-border-" + c.shot + L".png");
    }
}
