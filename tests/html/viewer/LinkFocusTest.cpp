// The links' tab stops: their order, the scrolling when one gets the focus,
// Enter on it, and clicks that move the focus to the link clicked.
#include "tests/ForegroundRun.h"
#include "tests/html/viewer/ViewerWindow.h"
#include "tests/ui/HeldKeys.h"

using namespace kf;
using namespace kf::test;

namespace {

struct TFocusRecorder : TObject {
    void HotSpot(TObject*, const std::wstring& url, bool& handled) {
        clicked.push_back(url);
        handled = true;
    }
    std::vector<std::wstring> clicked;
};

class LinkFocus : public ViewerWindow {
protected:
    void SetUp() override {
        ViewerWindow::SetUp();
        viewer.OnHotSpotClick = THotSpotClickEvent::Bind<&TFocusRecorder::HotSpot>(&recorder);
        LoadLinks();
    }
    void LoadLinks() {
        std::string html = "<p><a href=\"a.htm\">first</a> <a href=\"b.htm\" tabindex=12>second</a> "
                           "<a href=\"c.htm\" tabindex=3>third <b>bold</b></a></p>";
        for (int i = 0; i < 60; ++i) html += "<p>text</p>";
        Load(L"page.htm", html + "<p><a href=\"far.htm\">far</a></p>");
    }
    // The links' windows in tab order: their URLs and handles.
    std::vector<std::pair<std::wstring, HWND>> TabStops() {
        std::vector<std::pair<std::wstring, HWND>> stops;
        for (HWND child = GetWindow(viewer.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (auto* link = dynamic_cast<ThtTabControl*>(TWinControl::FindControl(child)))
                if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) stops.emplace_back(link->Link()->Url, child);
        return stops;
    }
    HWND StopOf(const std::wstring& url) {
        for (const auto& [stopUrl, window] : TabStops())
            if (stopUrl == url) return window;
        return nullptr;
    }
    TFocusRecorder recorder;
};

}  // namespace

TEST_F(LinkFocus, OneTabStopPerLinkPositiveIndexesFirst) {
    std::vector<std::wstring> urls;
    for (const auto& stop : TabStops()) urls.push_back(stop.first);
    EXPECT_EQ(urls, (std::vector<std::wstring>{L"c.htm", L"b.htm", L"a.htm", L"far.htm"}));
    // Out of sight, one pixel.
    RECT rect{};
    GetWindowRect(StopOf(L"a.htm"), &rect);
    EXPECT_EQ(rect.right - rect.left, 1);
}

// Other keys reach the viewer; Enter follows the link once its key is done.
TEST_F(LinkFocus, AFocusedLinkComesIntoViewAndEnterFollowsIt) {
    const HWND bottom = StopOf(L"far.htm");
    SetFocus(bottom);
    EXPECT_GT(ScrollPosition(), 0);
    SendMessageW(bottom, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(recorder.clicked.empty());
    DispatchPendingMessages();
    EXPECT_EQ(recorder.clicked, std::vector<std::wstring>{L"far.htm"});
    {
        HeldKeys ctrl{VK_CONTROL};
        SendMessageW(bottom, WM_KEYDOWN, VK_HOME, 0);
    }
    EXPECT_EQ(ScrollPosition(), 0);
}

TEST_F(LinkFocus, AClickedLinkTakesTheFocusAndANewDocumentGivesItBack) {
    RunInFront([this](TFrontWatch& watch) {
        recorder.clicked.clear();
        LoadLinks();
        watch.Bring(form.Handle());
        Click(PointOf(CaretOf(L"bold")));
        EXPECT_EQ(recorder.clicked, std::vector<std::wstring>{L"c.htm"});
        EXPECT_EQ(GetFocus(), StopOf(L"c.htm"));
        watch.Kept();
        Load(L"other.htm", "<p>no links</p>");
        EXPECT_TRUE(TabStops().empty());
        EXPECT_EQ(GetFocus(), viewer.Handle());
        watch.Kept();
    });
}

// A link or a form control far to the right scrolls sideways into the
// window when it gets the focus.
TEST_F(LinkFocus, AFocusedLinkOrControlFarRightScrollsSideways) {
    Load(L"wide.htm", "<pre>" + std::string(300, 'w') + " <a href=\"far.htm\">far</a></pre><pre>" +
                          std::string(300, 'w') + " <input name=text></pre>");
    const int width = viewer.ClientRect().right;
    SetFocus(StopOf(L"far.htm"));
    const RECT link = CellOf(CaretOf(L"far"), 3, 0, 1);
    EXPECT_GT(HorzPosition(), 0);
    EXPECT_GE(link.left, 0);
    EXPECT_LE(link.right, width);

    Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    UpdateWindow(viewer.Handle());
    ASSERT_EQ(viewer.Document().Tree->FormControls.size(), 1u);
    TWinControl* edit = viewer.Document().Tree->FormControls[0]->TheControl();
    SetFocus(edit->Handle());
    UpdateWindow(viewer.Handle());
    EXPECT_GT(HorzPosition(), 0);
    EXPECT_GE(edit->Left(), 0);
    EXPECT_LE(edit->Left() + edit->Width(), width);
}
