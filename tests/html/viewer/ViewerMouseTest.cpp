// Text selected with the mouse, copied and found; the link under the
// pointer; clicks on links. Driven by window messages under Wine.
#include "html/ViewerCursors.h"
#include "tests/html/viewer/ViewerWindow.h"
#include "tests/ui/HeldKeys.h"

using namespace kf;
using namespace kf::test;

namespace {

std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return L"(no clipboard)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Ctrl held for the keys sent while it lives.
class TCtrlDown {
public:
    TCtrlDown() {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        state[VK_CONTROL] = 0x80;
        SetKeyboardState(state);
    }
    ~TCtrlDown() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256]{};
};

struct TMouseRecorder : TObject {
    void Covered(TObject*, const std::wstring& url) { covered.push_back(url); }
    void HotSpot(TObject*, const std::wstring& url, bool& handled) {
        clicked.push_back(url);
        handled = true;
    }
    void Double(TObject*, TMouseButton, TShiftState, int, int) { ++doubles; }
    void Right(TObject*, const TRightClickParameters& p) { right.push_back(p.LinkUrl + L"|" + p.WordUnderPointer); }
    std::vector<std::wstring> covered, clicked, right;
    int doubles = 0;
};

class ViewerMouse : public ViewerWindow {
protected:
    void SetUp() override {
        ViewerWindow::SetUp();
        viewer.OnHotSpotCovered = THotSpotEvent::Bind<&TMouseRecorder::Covered>(&recorder);
        viewer.OnHotSpotClick = THotSpotClickEvent::Bind<&TMouseRecorder::HotSpot>(&recorder);
        viewer.OnMouseDouble = TMouseEvent::Bind<&TMouseRecorder::Double>(&recorder);
        viewer.OnRightClick = TRightClickEvent::Bind<&TMouseRecorder::Right>(&recorder);
        Load(L"page.htm",
             "<p>Hello brave new world</p><p>Second <a href=\"next.htm\">linked words</a> here</p>"
             "<p>don't M\xC3\xBCller Stra\xC3\x9F" "e x42y</p>");
    }
    TMouseRecorder recorder;
};

}  // namespace

TEST_F(ViewerMouse, TextDraggedOverIsSelectedAndCopied) {
    const int brave = CaretOf(L"brave"), world = CaretOf(L"world"), second = CaretOf(L"Second");
    Drag(PointOf(brave), PointOf(brave + 8, true));
    EXPECT_EQ(viewer.SelText(), L"brave new");
    {
        TCtrlDown ctrl;
        Send(WM_KEYDOWN, 'C', 0);
    }
    EXPECT_EQ(ClipboardText(), L"brave new");
    // Backwards, and over the end of a paragraph: its end space is no text.
    Drag(PointOf(second + 5, true), PointOf(world));
    EXPECT_EQ(viewer.SelText(), L"world\r\nSecond");
    viewer.CopyToClipboard();
    EXPECT_EQ(ClipboardText(), L"world\r\nSecond");
    // A click clears it; a Shift-click selects from the caret to the point.
    Click(PointOf(brave));
    EXPECT_EQ(viewer.SelText(), L"");
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, PointOf(world + 4, true));
    Send(WM_LBUTTONUP, MK_SHIFT, PointOf(world + 4, true));
    EXPECT_EQ(viewer.SelText(), L"brave new world");
}

// A drag that leaves the text selects to its nearest end, as a browser
// does: below the last line to the end, past a line's right to the line's
// end, above the first line to the start, where such a drag selected
// nothing or stopped where the pointer last was over text.
TEST_F(ViewerMouse, ADragBesideOrBelowTheTextSelectsToItsNearestEnd) {
    Load(L"one.htm", "<p>Hello brave new world</p>");
    const int hello = CaretOf(L"Hello"), world = CaretOf(L"world");
    const std::wstring all = L"Hello brave new world";
    struct Case {
        const char* name;
        LPARAM from, to;
        std::wstring selected;
    } const cases[] = {
        {"below the last line", PointOf(hello), MAKELPARAM(20, 200), all},
        {"below and left of the text", PointOf(hello + 6), MAKELPARAM(2, 200), L"brave new world"},
        {"past the line's right", PointOf(hello), MAKELPARAM(398, HIWORD(PointOf(hello))), all},
        {"above the first line", PointOf(world + 4, true), MAKELPARAM(200, 1), all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(PointOf(world));
        Drag(c.from, c.to);
        EXPECT_EQ(viewer.SelText(), c.selected);
    }
}

// A press where no text is starts the selection at the text's nearest end,
// as a browser's does: below the last line at the end, above the first at
// the start; a drag from there selects to the pointer.
TEST_F(ViewerMouse, APressBesideTheTextStartsTheSelectionAtItsNearestEnd) {
    Load(L"one.htm", "<p>Hello brave new world</p>");
    const int hello = CaretOf(L"Hello"), brave = CaretOf(L"brave");
    struct Case {
        const char* name;
        LPARAM from, to;
        std::wstring selected;
    } const cases[] = {
        {"from below the last line", MAKELPARAM(20, 200), PointOf(brave), L"brave new world"},
        {"from below and left of the text", MAKELPARAM(2, 200), PointOf(hello + 6), L"brave new world"},
        {"from above the first line", MAKELPARAM(200, 1), PointOf(brave + 4, true), L"Hello brave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(PointOf(hello));
        Drag(c.from, c.to);
        EXPECT_EQ(viewer.SelText(), c.selected);
    }
    // A Shift-press below the text selects from the caret to its end.
    Click(PointOf(brave));
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(20, 200));
    Send(WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(20, 200));
    EXPECT_EQ(viewer.SelText(), L"brave new world");
}

// Letters, digits and code units from 0xC0 make words; an apostrophe ends one.
TEST_F(ViewerMouse, ADoubleClickSelectsTheWordUnderThePointer) {
    const int dont = CaretOf(L"don't"), muller = CaretOf(L"M\u00FCller"), strasse = CaretOf(L"Stra\u00DFe");
    const struct {
        int caret;
        bool rightHalf;
        const wchar_t* word;
    } cases[] = {
        {dont + 1, false, L"don"},       {dont + 4, false, L"t"},
        {muller + 1, false, L"M\u00FCller"}, {muller + 5, true, L"M\u00FCller"},
        {strasse, false, L"Stra\u00DFe"}, {CaretOf(L"x42y") + 2, false, L"x42y"},
    };
    for (const auto& c : cases) {
        DoubleClick(PointOf(c.caret, c.rightHalf));
        EXPECT_EQ(viewer.SelText(), c.word) << c.caret;
    }
    EXPECT_EQ(recorder.doubles, 6);
    viewer.SetNoSelect(true);
    DoubleClick(PointOf(dont + 1));
    EXPECT_EQ(viewer.SelText(), L"");
    EXPECT_EQ(recorder.doubles, 7);
}

// A click follows the link; a drag that starts on it selects instead, and
// the double click that follows a link's click selects nothing.
TEST_F(ViewerMouse, LinksUnderThePointerAndClicksOnThem) {
    const int link = CaretOf(L"linked");
    Send(WM_MOUSEMOVE, 0, PointOf(link + 2));
    Send(WM_MOUSEMOVE, 0, PointOf(link + 8));
    Send(WM_MOUSEMOVE, 0, PointOf(CaretOf(L"Hello")));
    Send(WM_MOUSEMOVE, 0, PointOf(link));
    Send(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(recorder.covered, (std::vector<std::wstring>{L"next.htm", L"", L"next.htm", L""}));
    Drag(PointOf(link), PointOf(CaretOf(L"here") + 3, true));
    EXPECT_EQ(viewer.SelText(), L"linked words here");
    EXPECT_TRUE(recorder.clicked.empty());
    DoubleClick(PointOf(link + 1));
    EXPECT_EQ(recorder.clicked, std::vector<std::wstring>{L"next.htm"});
    EXPECT_EQ(viewer.SelText(), L"");
    // With htNoLinkHilite a drag from the link selects nothing; one that
    // starts beside it still selects.
    viewer.SetHtOptions(viewer.HtOptions() | (1u << htNoLinkHilite));
    Drag(PointOf(link), PointOf(CaretOf(L"here") + 3, true));
    EXPECT_EQ(viewer.SelText(), L"");
    Drag(PointOf(CaretOf(L"Second")), PointOf(link + 5, true));
    EXPECT_EQ(viewer.SelText(), L"Second linked");
}

TEST_F(ViewerMouse, ALinkScrolledSidewaysIsHitWhereItShows) {
    Load(L"wide.htm", "<pre>" + std::string(200, 'w') + " <a href=\"far.htm\">far</a></pre>");
    Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
    ASSERT_GT(GetScrollPos(viewer.Handle(), SB_HORZ), 0);
    const int link = CaretOf(L"far");
    Click(PointOf(link + 1));
    EXPECT_EQ(recorder.clicked, std::vector<std::wstring>{L"far.htm"});
    Drag(PointOf(link), PointOf(link + 2, true));
    EXPECT_EQ(viewer.SelText(), L"far");
}

TEST_F(ViewerMouse, FindSelectsTheNextMatchAndScrollsToIt) {
    std::string html = "<p>One needle here</p>";
    for (int i = 0; i < 60; ++i) html += "<p>hay</p>";
    Load(L"long.htm", html + "<p>A NEEDLE there</p>");
    EXPECT_TRUE(viewer.Find(L"Needle", false));
    EXPECT_EQ(viewer.SelText(), L"needle");
    EXPECT_EQ(ScrollPosition(), 0);
    EXPECT_TRUE(viewer.Find(L"needle", false));
    EXPECT_EQ(viewer.SelText(), L"NEEDLE");
    EXPECT_GT(ScrollPosition(), 0);
    EXPECT_FALSE(viewer.Find(L"needle", false));
    EXPECT_TRUE(viewer.Find(L"needle", false, true));
    EXPECT_EQ(viewer.SelStart(), CaretOf(L"needle"));
    EXPECT_FALSE(viewer.Find(L"NEEDLE", true, true));
    EXPECT_FALSE(viewer.Find(L"", false));
    // A match far to the right scrolls sideways into the window.
    Load(L"wide.htm", "<pre>" + std::string(300, 'w') + " needle</pre>");
    EXPECT_TRUE(viewer.Find(L"needle", false));
    const RECT found = CellOf(CaretOf(L"needle"), 6, 0, 1);
    EXPECT_GT(HorzPosition(), 0);
    EXPECT_GE(found.left, 0);
    EXPECT_LE(found.right, viewer.ClientRect().right);
}

TEST_F(ViewerMouse, ARightClickTellsTheLinkAndTheWordUnderThePointer) {
    Send(WM_RBUTTONUP, 0, PointOf(CaretOf(L"words") + 1));
    Send(WM_RBUTTONUP, 0, PointOf(CaretOf(L"brave")));
    EXPECT_EQ(recorder.right, (std::vector<std::wstring>{L"next.htm|words", L"|brave"}));
}

// Each step of the drag's timer scrolls 16 pixels, or 128 when the pointer
// is more than 15 pixels past the edge, and the selection follows.
TEST_F(ViewerMouse, ASelectionDraggedPastTheTopScrollsUp) {
    std::string html;
    for (int i = 0; i < 80; ++i) html += "<p>line " + std::to_string(i) + "</p>";
    Load(L"long.htm", html);
    {
        HeldKeys ctrl{VK_CONTROL};
        Send(WM_KEYDOWN, VK_END, 0);
    }
    const int bottom = ScrollPosition();
    const int start = CaretOf(L"line 79");
    Send(WM_LBUTTONDOWN, MK_LBUTTON, PointOf(start));
    const std::pair<int, int> steps[] = {{-20, 128}, {-5, 16}, {-16, 128}, {0, 16}};
    int expected = bottom;
    for (const auto& [y, distance] : steps) {
        Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, y));
        Send(WM_TIMER, THtmlViewer::kAutoScrollTimer, 0);
        expected -= distance;
        EXPECT_EQ(ScrollPosition(), expected) << y;
    }
    EXPECT_LT(viewer.SelStart(), CaretOf(L"line 75"));
    EXPECT_EQ(viewer.SelEnd(), start);
    Send(WM_LBUTTONUP, 0, MAKELPARAM(20, 0));
    Send(WM_TIMER, THtmlViewer::kAutoScrollTimer, 0);
    EXPECT_EQ(ScrollPosition(), expected);
}

// Past the left or right side a step scrolls 15 pixels, or 120 when the
// pointer is more than 15 pixels away, and the selection follows.
TEST_F(ViewerMouse, ASelectionDraggedPastTheSidesScrollsSideways) {
    Load(L"wide.htm", "<pre>" + std::string(300, 'w') + "</pre>");
    const int width = viewer.ClientRect().right;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, PointOf(5));
    const std::pair<int, int> steps[] = {{width + 20, 120}, {width + 5, 135}, {-5, 120}, {-16, 0}};
    for (const auto& [x, position] : steps) {
        Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 10));
        Send(WM_TIMER, THtmlViewer::kAutoScrollTimer, 0);
        EXPECT_EQ(HorzPosition(), position) << x;
        if (x > width) {
            EXPECT_GT(viewer.SelEnd(), 30);
        }
    }
    EXPECT_EQ(ScrollPosition(), 0);
    Send(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
}

// A middle click pans: once the pointer is more than 20 pixels from where
// it began, each step scrolls a quarter of the distance beyond 16 pixels.
// A click or a key ends it, and so does a release after a move.
TEST_F(ViewerMouse, TheMiddleButtonPans) {
    std::string html;
    for (int i = 0; i < 80; ++i) html += "<p>line " + std::to_string(i) + "</p>";
    Load(L"long.htm", html);
    const auto cursor = [&] {
        Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(viewer.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    const auto step = [&](int y) {
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(50, y));
        Send(WM_TIMER, THtmlViewer::kAutoScrollTimer, 0);
        return ScrollPosition();
    };
    Send(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(50, 100));
    Send(WM_MBUTTONUP, 0, MAKELPARAM(50, 100));
    EXPECT_EQ(cursor(), PanCursor(TPanCursor::UpDown));
    EXPECT_NE(PanCursor(TPanCursor::UpOnly), PanCursor(TPanCursor::DownOnly));
    const struct {
        int y, position;
        TPanCursor shape;
    } steps[] = {{156, 10, TPanCursor::DownOnly}, {156, 20, TPanCursor::DownOnly}, {121, 21, TPanCursor::DownOnly},
                 {44, 11, TPanCursor::UpOnly},    {110, 11, TPanCursor::UpDown}};
    for (const auto& s : steps) {
        EXPECT_EQ(step(s.y), s.position) << s.y;
        EXPECT_EQ(cursor(), PanCursor(s.shape)) << s.y;
    }
    Send(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(step(156), 11);
    EXPECT_NE(cursor(), PanCursor(TPanCursor::UpDown));

    Send(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(50, 100));
    Send(WM_MBUTTONUP, 0, MAKELPARAM(50, 100));
    Send(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(50, 100));
    EXPECT_EQ(step(156), 11);
    Send(WM_MBUTTONUP, 0, MAKELPARAM(50, 156));

    Send(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(50, 100));
    EXPECT_EQ(step(156), 21);
    Send(WM_MBUTTONUP, 0, MAKELPARAM(50, 156));
    EXPECT_EQ(step(156), 21);

    viewer.SetHtOptions(viewer.HtOptions() | (1u << htNoWheelMouse));
    Send(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(50, 100));
    Send(WM_MBUTTONUP, 0, MAKELPARAM(50, 100));
    EXPECT_EQ(step(156), 21);
}

namespace {

struct TInk {
    int Left, Right;  // columns, Right past the last
};

// The stretches of columns with ink in rows Top to Bottom, apart where more
// than Gap columns between them have none.
std::vector<TInk> InkStretches(const TBitmap& picture, int top, int bottom, int gap) {
    const TColor background = PixelAt(picture, picture.Width() - 3, top);
    std::vector<TInk> ink;
    for (int x = 0; x < picture.Width() - 20; ++x) {
        bool any = false;
        for (int y = top; y < bottom && !any; ++y) any = PixelAt(picture, x, y) != background;
        if (!any) continue;
        if (ink.empty() || x - ink.back().Right > gap) ink.push_back({x, x + 1});
        else ink.back().Right = x + 1;
    }
    return ink;
}

}  // namespace

// Two Hebrew words stand right to left, the first at the right: a click at
// its right end puts the caret at its start, and a drag over the letters of
// either word selects that word and highlights it where it shows.
TEST_F(ViewerMouse, RightToLeftTextIsHitWhereItShows) {
    Load(L"hebrew.htm", "<p>&#x5E9;&#x5DC;&#x5D5;&#x5DD;&nbsp;&nbsp;&nbsp;&nbsp;&#x5E2;&#x5D5;&#x5DC;&#x5DD;</p>");
    DispatchPendingMessages();
    const std::wstring first = L"\u05E9\u05DC\u05D5\u05DD", second = L"\u05E2\u05D5\u05DC\u05DD";
    const int start = CaretOf(first);
    ThtScreenDevice device;
    int x = 0, y = 0;
    ASSERT_TRUE(DocumentCaretToPoint(*viewer.Document().Tree, device, start, x, y));
    const std::vector<TInk> words = InkStretches(*Picture(), y + 2, y + 14, 8);
    ASSERT_EQ(words.size(), 2u);
    const int row = y + 8;
    Click(MAKELPARAM(words[1].Right - 1, row));
    EXPECT_EQ(viewer.SelStart(), start);
    EXPECT_EQ(viewer.SelEnd(), start);
    Drag(MAKELPARAM(words[1].Right - 1, row), MAKELPARAM(words[1].Left + 1, row));
    EXPECT_EQ(viewer.SelText(), first);
    // Highlighted where it shows: the word's cell filled, the other's not.
    DispatchPendingMessages();
    const auto picture = Picture();
    const TColor background = PixelAt(*picture, picture->Width() - 3, y + 2);
    const auto unfilled = [&](const TInk& word) {
        return CountIn(*picture, {word.Left, y + 2, word.Right, y + 14}, background) * 100 /
               ((word.Right - word.Left) * 12);
    };
    EXPECT_LT(unfilled(words[1]), 10);
    EXPECT_GT(unfilled(words[0]), 50);
    Drag(MAKELPARAM(words[0].Left + 1, row), MAKELPARAM(words[0].Right - 1, row));
    EXPECT_EQ(viewer.SelText(), second);
}
