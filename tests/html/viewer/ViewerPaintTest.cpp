// What the viewer paints for the mouse and the keyboard: the selection
// inverted, a frame around the focused link and the visited colour of a
// link followed. Probed on the viewer's own painting and saved as
// screenshots for review.
#include "tests/html/viewer/ViewerWindow.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr TColor kText = 0x804020;  // #204080
constexpr TColor kWhite = 0xFFFFFF;

class ViewerPaint : public ViewerWindow {
protected:
    void SetUp() override {
        ViewerWindow::SetUp();
        viewer.SetHistoryMaxCount(5);
        WriteBytes(folder / L"next.htm", "<p>The next page</p>");
        Load(L"page.htm",
             "<body bgcolor=white><p style=\"color:#204080\">Hello brave new world</p>"
             "<p><a href=\"next.htm\">ABOUT THIS</a> and <a href=\"other.htm\">OTHER</a></p></body>");
    }
    void Save(const wchar_t* name, const TBitmap& picture) {
        SaveCapture(picture, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + name);
    }
    HWND LinkWindow(const std::wstring& url) {
        for (HWND child = GetWindow(viewer.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (auto* link = dynamic_cast<ThtTabControl*>(TWinControl::FindControl(child)))
                if (link->Link()->Url == url) return child;
        return nullptr;
    }
};

}  // namespace

// Selected characters show their colour behind them and the inverse for
// the glyphs; the characters around keep the page's white.
TEST_F(ViewerPaint, TheSelectionShowsInverted) {
    const int brave = CaretOf(L"brave");
    const RECT selected = CellOf(brave, 9, 2, 14);
    const int area = (selected.right - selected.left) * (selected.bottom - selected.top);
    ASSERT_GT(area, 0);
    EXPECT_LT(CountIn(*Picture(), selected, kText), area / 3);

    viewer.SetSelection(brave, brave + 9);
    const auto picture = Picture();
    Save(L"html-viewer-selection.png", *picture);
    EXPECT_GT(CountIn(*picture, selected, kText), area / 2);
    EXPECT_GT(CountIn(*picture, selected, kText ^ kWhite), 0);  // the glyphs
    EXPECT_GT(CountIn(*picture, CellOf(CaretOf(L"world"), 5, 2, 14), kWhite), 0);

    viewer.SetNoSelect(true);
    EXPECT_LT(CountIn(*Picture(), selected, kText), area / 3);
}

// A drag that moves the selection's end over one line repaints that line,
// not the window; a selection that goes repaints what it covered.
TEST_F(ViewerPaint, ASelectionChangeRepaintsOnlyTheLinesItChanged) {
    std::string page = "<body bgcolor=white><p>";
    for (int i = 0; i < 20; ++i) page += "line " + std::to_string(i) + " of the page<br>";
    Load(L"lines.htm", page);
    const int first = CaretOf(L"line 3 "), grown = CaretOf(L"line 6 "), further = CaretOf(L"line 7 ");
    const RECT six = CellOf(grown, 4, 0, 14), seven = CellOf(further, 4, 0, 14), three = CellOf(first, 4, 0, 14);
    viewer.SetSelection(first, grown + 2);
    ValidateRect(viewer.Handle(), nullptr);

    viewer.SetSelection(first, further + 2);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(viewer.Handle(), &update, FALSE));
    EXPECT_LE(update.top, six.top);
    EXPECT_GE(update.bottom, seven.top + 1);
    EXPECT_GT(update.top, three.bottom);
    EXPECT_LT(update.bottom, seven.bottom + (seven.top - six.top));

    ValidateRect(viewer.Handle(), nullptr);
    viewer.SetSelection(-1, -1);
    ASSERT_TRUE(GetUpdateRect(viewer.Handle(), &update, FALSE));
    EXPECT_LE(update.top, three.top);
    EXPECT_GE(update.bottom, seven.top + 1);
    EXPECT_LT(update.bottom, seven.bottom + (seven.top - six.top));
}

// The link whose tab stop has the focus gets a dotted frame around its
// text; none without the focus or with htNoFocusRect.
TEST_F(ViewerPaint, TheFocusedLinkIsFramed) {
    const int about = CaretOf(L"ABOUT");
    RECT around = CellOf(about, 10, -2, 30);
    around.left -= 2, around.right += 3;
    const auto before = Picture();
    SetFocus(LinkWindow(L"next.htm"));
    const auto framed = Picture();
    Save(L"html-viewer-focused-link.png", *framed);
    const int width = around.right - around.left;
    EXPECT_GT(DifferingPixels(*before, *framed, around), width);
    // Its left side runs down the column of the link's first character.
    const RECT left{around.left + 2, around.top, around.left + 3, around.bottom};
    EXPECT_GT(DifferingPixels(*before, *framed, left), 4);
    // Nothing outside the link.
    RECT rest = CellOf(CaretOf(L"OTHER"), 5, -2, 30);
    EXPECT_EQ(DifferingPixels(*before, *framed, rest), 0);

    SetFocus(viewer.Handle());
    EXPECT_EQ(DifferingPixels(*before, *Picture(), around), 0);
    viewer.SetHtOptions(viewer.HtOptions() | (1u << htNoFocusRect));
    SetFocus(LinkWindow(L"next.htm"));
    EXPECT_EQ(DifferingPixels(*before, *Picture(), around), 0);
}

// A link followed shows the visited colour when its page is shown again;
// the link not followed keeps the link colour.
TEST_F(ViewerPaint, AFollowedLinkShowsTheVisitedColour) {
    const TColor visited = viewer.Default<&TStyleDefaults::VisitedColor>();
    const TColor link = viewer.Default<&TStyleDefaults::LinkColor>();
    ASSERT_NE(visited, link);
    const RECT about = CellOf(CaretOf(L"ABOUT"), 10, 0, 24), other = CellOf(CaretOf(L"OTHER"), 5, 0, 24);
    auto picture = Picture();
    EXPECT_EQ(CountIn(*picture, about, visited), 0);
    EXPECT_GT(CountIn(*picture, about, link), 0);

    Click(PointOf(CaretOf(L"ABOUT") + 1));
    ASSERT_EQ(viewer.GetCurrentFile(), folder / L"next.htm");
    viewer.GoBack();
    ASSERT_EQ(viewer.GetCurrentFile(), folder / L"page.htm");
    picture = Picture();
    Save(L"html-viewer-visited-link.png", *picture);
    EXPECT_GT(CountIn(*picture, about, visited), 0);
    EXPECT_EQ(CountIn(*picture, about, link), 0);
    EXPECT_GT(CountIn(*picture, other, link), 0);
    EXPECT_EQ(CountIn(*picture, other, visited), 0);
}

// With htOverLinksActive, or a hover rule of the document's own, the link
// under the pointer shows its hover colour until the pointer leaves it.
TEST_F(ViewerPaint, TheLinkUnderThePointerShowsTheHoverColour) {
    const TColor link = viewer.Default<&TStyleDefaults::LinkColor>();
    viewer.SetDefault<&TStyleDefaults::HoverColor>(clRed);
    const struct {
        bool option;
        const char* style;
        TColor shown;
    } cases[] = {{false, "", link}, {true, "", clRed}, {false, "<style>a:hover {color: #00C000}</style>", 0x00C000}};
    for (const auto& c : cases) {
        viewer.SetHtOptions(c.option ? viewer.HtOptions() | (1u << htOverLinksActive)
                                     : viewer.HtOptions() & ~(1u << htOverLinksActive));
        Load(L"hover.htm", std::string("<body bgcolor=white>") + c.style + "<p><a href=\"next.htm\">ABOUT</a> words</p>");
        const RECT about = CellOf(CaretOf(L"ABOUT"), 5, 0, 24);
        Send(WM_MOUSEMOVE, 0, PointOf(CaretOf(L"ABOUT") + 1));
        auto picture = Picture();
        EXPECT_GT(CountIn(*picture, about, c.shown), 0) << c.style;
        if (c.shown != link) {
            EXPECT_EQ(CountIn(*picture, about, link), 0) << c.style;
        }
        Send(WM_MOUSEMOVE, 0, PointOf(CaretOf(L"words") + 1));
        EXPECT_GT(CountIn(*Picture(), about, link), 0) << c.style;
    }
}
