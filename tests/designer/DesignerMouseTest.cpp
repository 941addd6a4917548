// Mouse editing beyond plain moves: proportional sizing, the position and
// size hints and the alignment lines of a drag, the move limit, the context
// menu, double clicks, the design hit test, scrolling and the wheel.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "DesignedPage.h"
#include "designer/DesignerHint.h"
#include "tests/ForegroundRun.h"
#include "tests/ui/HeldKeys.h"
#include "ui/Application.h"
#include "ui/Menus.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

std::wstring ShownHint(TCustomFormDesigner& designer) {
    TDesignerHintWindow& hint = designer.HintWindow();
    return hint.HandleAllocated() && IsWindowVisible(hint.Handle()) ? hint.Text() : L"";
}

// Closes the first popup menu that shows, noting that it did.
struct MenuCloser {
    static inline bool shown = false;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (HWND menu = FindWindowW(L"#32768", nullptr); menu && IsWindowVisible(menu)) {
            shown = true;
            EndMenu();
        }
    }
    UINT_PTR timer = SetTimer(nullptr, 0, 20, &Tick);
    MenuCloser() { shown = false; }
    ~MenuCloser() { KillTimer(nullptr, timer); }
};

// A button that keeps left clicks on its left half for itself at design time.
class THitTestButton : public probe::TProbeButton {
public:
    using TProbeButton::TProbeButton;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == DesignHitTestMessage) return LOWORD(lParam) < Width() / 2;
        return TProbeButton::WndProc(message, wParam, lParam);
    }
};

class MousePage : public DesignedPage {
protected:
    void Press(HWND window, int x, int y, WPARAM keys = 0) { Mouse(window, WM_LBUTTONDOWN, x, y, MK_LBUTTON | keys); }
    void MoveTo(HWND window, int x, int y, WPARAM keys = 0) { Mouse(window, WM_MOUSEMOVE, x, y, MK_LBUTTON | keys); }
    void Release(HWND window, int x, int y) {
        Mouse(window, WM_LBUTTONUP, x, y);
        Pump();
    }
};

struct MouseRecorder : TObject {
    void SizeLimit(TObject*, TControl*, POINT& minSize, POINT& maxSize) {
        minSize = {minWidth, 10};
        maxSize = {maxWidth, 40};
    }
    void Handled(TObject*, bool& handled) { handled = handleContext; }
    void DoubleClicked(TObject*, TControl* control) { doubleClicked = control; }
    void EndSelecting(TObject*, RECT& r) {
        band = r;
        if (cutBottom) r.bottom = cutBottom;
    }

    bool handleContext = false;
    TControl* doubleClicked = nullptr;
    RECT band{};
    int cutBottom = 0;
    int minWidth = 0, maxWidth = 0;
} mouseRecorder;

}  // namespace

TEST_F(MousePage, DragsHintTheirPlaceOrSizeAndShiftKeepsTheProportions) {
    TWinControl& edit = Control(L"TargetEdit");  // (16, 80), 300 x 21
    Press(edit.Handle(), 5, 5);
    MoveTo(edit.Handle(), 15, 10);
    HWND hint = page.designer->HintWindow().Handle();
    MoveTo(edit.Handle(), 25, 15);
    EXPECT_EQ(ShownHint(*page.designer), L"36, 90");
    EXPECT_EQ(page.designer->HintWindow().Handle(), hint);  // one window for the whole drag
    Release(edit.Handle(), 25, 15);
    EXPECT_EQ(ShownHint(*page.designer), L"");
    ASSERT_EQ(edit.Left(), 36);

    HWND grab = GrabWindow(8);
    Press(grab, 2, 2);
    MoveTo(grab, 32, 7);
    EXPECT_EQ(ShownHint(*page.designer), L"330 x 26");
    Release(grab, 32, 7);
    EXPECT_EQ(edit.Width(), 330);

    // With Shift: the height grew more in proportion, so it follows the width.
    {
        HeldKeys shift{VK_SHIFT};
        grab = GrabWindow(8);
        Press(grab, 2, 2, MK_SHIFT);
        MoveTo(grab, 35, 32, MK_SHIFT);
        Release(grab, 35, 32);
    }
    EXPECT_EQ(edit.Width(), 363);
    EXPECT_EQ(edit.Height(), 28);  // 26 x 363 div 330

    page.designer->SetShowMoveSizeHint(false);
    Press(edit.Handle(), 5, 5);
    MoveTo(edit.Handle(), 25, 15);
    EXPECT_EQ(ShownHint(*page.designer), L"");
    Release(edit.Handle(), 25, 15);
}

TEST_F(MousePage, AlignmentLinesMarkTheEdgesTheDragShares) {
    TWinControl& edit = Control(L"TargetEdit");  // left 16; the Next button's is 296
    page.designer->AlignmentLines = (1u << lpLeft) | (1u << lpTop);
    page.designer->AlignmentColorLeft = clRed;
    page.designer->AlignmentColorTop = clBlue;
    page.designer->DesignerColor = clBtnFace;
    // The lines cross the edit, whose repainting would wipe them out: no
    // move hint comes and goes over it.
    page.designer->SetShowMoveSizeHint(false);
    // A drag ends when the page loses the activation, which another test
    // program may take at any moment: a run it disturbed is run again.
    RunInFront([&](TFrontWatch& watch) {
        edit.SetLeft(16);
        watch.Bring(page.Handle());
        SetFocus(page.Handle());
        RedrawWindow(page.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);  // no paint left to come
        Press(edit.Handle(), 5, 5);
        MoveTo(edit.Handle(), 145, 5);
        MoveTo(edit.Handle(), 285, 5);  // left 296: shared with the Next button; no top is shared
        RECT client;
        GetClientRect(page.Handle(), &client);
        MapWindowPoints(page.Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        // The left line, half the pen and 2 pixels left of the edge, spans
        // the edit (top 80) and the button (bottom 169); the drawing reaches
        // the screen a moment after it is made.
        auto leftLine = [](const TBitmap& shot, int y) { return shot.ScanLine(y)[294] & 0xFFFFFF; };
        std::unique_ptr<TBitmap> shot;
        PumpMessagesUntil([&] {
            shot = CaptureScreen(client);
            bool drawn = leftLine(*shot, 85) == 0xFF0000u && leftLine(*shot, 120) == 0xFF0000u &&
                         leftLine(*shot, 165) == 0xFF0000u;
            return drawn || !watch.Kept();
        });
        SaveCapture(*shot, Shot(L"designer-alignment-lines.png"));
        EXPECT_EQ(leftLine(*shot, 120), 0xFF0000u);
        EXPECT_EQ(leftLine(*shot, 85), 0xFF0000u);
        EXPECT_EQ(leftLine(*shot, 165), 0xFF0000u);
        EXPECT_NE(shot->ScanLine(78)[340] & 0xFFFFFF, 0x0000FFu);  // no top line
        Release(edit.Handle(), 285, 5);
        EXPECT_EQ(edit.Left(), 296);
        watch.Kept();
    });
}

TEST_F(MousePage, TheRubberBandGoesToOnEndSelectingBeforeItSelects) {
    page.designer->OnEndSelecting = TRectEvent::Bind<&MouseRecorder::EndSelecting>(&mouseRecorder);
    // The band meets the edit (top 80) and the Next button (top 144), the
    // last in child order being the primary; cut at 120 by the handler, only
    // the edit.
    const struct {
        int CutBottom;
        int Selected;
        const wchar_t* Primary;
    } cases[] = {{0, 2, L"NextButton"}, {120, 1, L"TargetEdit"}};
    for (const auto& c : cases) {
        mouseRecorder.cutBottom = c.CutBottom;
        page.designer->ClearSelection();
        Press(page.Handle(), 330, 175);
        MoveTo(page.Handle(), 100, 120);
        MoveTo(page.Handle(), 8, 70);
        Release(page.Handle(), 8, 70);
        const RECT& band = mouseRecorder.band;
        EXPECT_EQ(std::vector<LONG>({band.left, band.top, band.right, band.bottom}),
                  std::vector<LONG>({8, 70, 330, 175}));
        EXPECT_EQ(page.designer->ControlCount(), c.Selected) << c.CutBottom;
        EXPECT_EQ(page.designer->SelectedControl(), &Control(c.Primary)) << c.CutBottom;
    }
}

// The band is drawn over the form in XOR while it is dragged, and is gone
// once it has selected: the form shows what it showed before.
TEST_F(MousePage, TheRubberBandLeavesNothingDrawnOnTheForm) {
    Pump();
    auto bandEdges = [&] {  // the band's top and right edges, over the bare form
        HDC dc = GetDC(page.Handle());
        std::vector<COLORREF> pixels;
        for (int x = 200; x <= 330; ++x) pixels.push_back(GetPixel(dc, x, 70));
        for (int y = 70; y <= 90; ++y) pixels.push_back(GetPixel(dc, 330, y));
        ReleaseDC(page.Handle(), dc);
        return pixels;
    };
    const std::vector<COLORREF> before = bandEdges();
    Press(page.Handle(), 330, 70);
    MoveTo(page.Handle(), 260, 80);
    MoveTo(page.Handle(), 200, 90);
    EXPECT_NE(bandEdges(), before);
    Release(page.Handle(), 200, 90);
    EXPECT_EQ(page.designer->SelectedControl(), &Control(L"TargetEdit"));
    EXPECT_EQ(bandEdges(), before);
}

// OnSizeLimit's bounds hold for a size by the mouse; a minimum above the
// maximum counts as the pair the other way round.
TEST_F(MousePage, SizesStayWithinOnSizeLimitInWhicheverOrderItGivesThem) {
    page.designer->OnSizeLimit = TSizeLimitEvent::Bind<&MouseRecorder::SizeLimit>(&mouseRecorder);
    TWinControl& edit = Control(L"TargetEdit");  // 300 x 21
    const struct {
        int minWidth, maxWidth, grownBy, width;
    } cases[] = {{350, 400, 20, 350}, {400, 350, 20, 350}, {400, 350, 80, 380}, {400, 350, 130, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minWidth << ".." << c.maxWidth << " +" << c.grownBy);
        mouseRecorder.minWidth = c.minWidth, mouseRecorder.maxWidth = c.maxWidth;
        edit.SetBounds(16, 80, 300, 21);
        page.designer->Select(&edit);
        HWND grab = GrabWindow(8);
        Press(grab, 2, 2);
        MoveTo(grab, 2 + c.grownBy, 2);
        Release(grab, 2 + c.grownBy, 2);
        EXPECT_EQ(edit.Width(), c.width);
        EXPECT_EQ(edit.Height(), 21);
    }
}

TEST_F(MousePage, MovesWithControlLimitsStayInTheParent) {
    TWinControl& edit = Control(L"TargetEdit");
    page.designer->MoveLimitMode = TMoveLimitMode::lmControls;
    DragBy(edit.Handle(), 5, 5, -20, 0);  // to left -4: one grid step back
    EXPECT_EQ(edit.Left(), 4);
    DragBy(edit.Handle(), 5, 5, 0, -82);  // to top -2
    EXPECT_EQ(edit.Top(), 6);
}

TEST_F(MousePage, RightClickSelectsAndPopsTheDesignersMenuUp) {
    TPopupMenu menu(&page);
    auto* item = new TMenuItem(&menu);
    item->SetCaption(L"Align to grid");
    menu.Items().Add(item);
    page.designer->SetPopupMenu(&menu);
    page.designer->OnContextPopup = TComponentPopupEvent::Bind<&MouseRecorder::Handled>(&mouseRecorder);
    TWinControl& next = Control(L"NextButton");
    for (bool handled : {false, true}) {
        mouseRecorder.handleContext = handled;
        page.designer->ClearSelection();
        MenuCloser closer;
        Mouse(next.Handle(), WM_RBUTTONDOWN, 3, 3, MK_RBUTTON);
        EXPECT_EQ(page.designer->SelectedControl(), &next);
        Mouse(next.Handle(), WM_RBUTTONUP, 3, 3);
        if (!handled) {
            // The menu pops up from a posted message, which the designer
            // sees in the application's loop.
            EXPECT_TRUE(PumpMessagesUntil([] {
                Application().ProcessMessages();
                return MenuCloser::shown;
            }));
            // The closed menu's window may still show for a moment on a loaded
            // machine; the next round's closer must not take it for its own.
            EXPECT_TRUE(PumpMessagesUntil([] {
                Application().ProcessMessages();
                HWND menu = FindWindowW(L"#32768", nullptr);
                return !menu || !IsWindowVisible(menu);
            }));
        } else {
            Application().ProcessMessages();
            EXPECT_FALSE(MenuCloser::shown);
        }
    }
    page.designer->SetPopupMenu(nullptr);
}

TEST_F(MousePage, DoubleClicksAreTheDesigners) {
    page.designer->OnControlDblClick = TControlNotifyEvent::Bind<&MouseRecorder::DoubleClicked>(&mouseRecorder);
    TWinControl& next = Control(L"NextButton");
    struct {
        UINT down, doubleClick;
        int dx;  // how far the pointer moved from where the button went down
        bool told;
    } cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, 0, true},
        {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, 0, false},
        {WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, 0, false},
        {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, 4, false},
    };
    for (const auto& c : cases) {
        mouseRecorder.doubleClicked = nullptr;
        MSG down{next.Handle(), c.down, 0, MAKELPARAM(3, 3), 0, {}};
        page.designer->ProcessMessage(down);
        MSG twice{next.Handle(), c.doubleClick, 0, MAKELPARAM(3 + c.dx, 3), 0, {}};
        EXPECT_TRUE(page.designer->ProcessMessage(twice)) << c.doubleClick;
        EXPECT_EQ(mouseRecorder.doubleClicked, c.told ? &next : nullptr) << c.doubleClick << " " << c.dx;
        Mouse(next.Handle(), WM_LBUTTONUP, 3, 3);
        Mouse(next.Handle(), WM_RBUTTONUP, 3, 3);
        Pump();
    }
}

TEST_F(MousePage, ControlsThatAnswerTheHitTestKeepTheirClicks) {
    auto* button = new THitTestButton(&page);
    button->SetBounds(100, 120, 80, 20);
    button->SetParent(&page);
    MSG kept{button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5), 0, {}};
    EXPECT_FALSE(page.designer->ProcessMessage(kept));
    EXPECT_EQ(page.designer->SelectedControl(), nullptr);
    Mouse(button->Handle(), WM_LBUTTONUP, 10, 5);
    Mouse(button->Handle(), WM_LBUTTONDOWN, 70, 5, MK_LBUTTON);
    Mouse(button->Handle(), WM_LBUTTONUP, 70, 5);
    EXPECT_EQ(page.designer->SelectedControl(), button);
    delete button;
}

TEST_F(MousePage, ScrollingMovesTheHandlesAndTheWheelReachesTheForm) {
    TWinControl& edit = Control(L"TargetEdit");
    Mouse(edit.Handle(), WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    Mouse(edit.Handle(), WM_LBUTTONUP, 3, 3);
    // Scrolled away under the designer: the handles follow on the scroll message.
    SetWindowPos(edit.Handle(), nullptr, 40, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    MSG scroll{page.Handle(), WM_VSCROLL, SB_LINEDOWN, 0, 0, {}};
    page.designer->ProcessMessage(scroll);
    RECT r;
    GetWindowRect(GrabWindow(1), &r);
    MapWindowPoints(nullptr, page.Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 38);
    EXPECT_EQ(r.top, 98);

    static int wheels = 0;
    auto count = [](HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_MOUSEWHEEL) ++wheels;
        return DefSubclassProc(w, m, wp, lp);
    };
    SetWindowSubclass(page.Handle(), count, 1, 0);
    MSG wheel{edit.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0, 0, {}};
    page.designer->ProcessMessage(wheel);
    RemoveWindowSubclass(page.Handle(), count, 1);
    EXPECT_EQ(wheels, 1);
}
