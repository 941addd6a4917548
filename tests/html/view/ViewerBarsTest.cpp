// The viewer's scroll bars under Wine: chosen by the document's height and
// width, and moved by keys.
#include <gtest/gtest.h>

#include <string>

#include "tests/html/ShownViewer.h"

using namespace kf;
using namespace kf::test;

namespace {

class ViewerBars : public ShownViewer {
protected:
    void Show(const std::string& html) { ShowViewer(html, 400, 300); }
    bool Bar(LONG_PTR style) const { return (GetWindowLongPtrW(viewer.ExistingHandle(), GWL_STYLE) & style) != 0; }
    RECT Client() {
        RECT client{};
        GetClientRect(viewer.Handle(), &client);
        return client;
    }
};

std::string Paragraphs(int count) {
    std::string html;
    for (int i = 0; i < count; ++i) html += "<p>Paragraph " + std::to_string(i) + "</p>";
    return html;
}

}  // namespace

TEST_F(ViewerBars, AShortDocumentHasNoBarsAndTheFullWidth) {
    Show("<p>short</p>");
    EXPECT_FALSE(Bar(WS_VSCROLL));
    EXPECT_FALSE(Bar(WS_HSCROLL));
    RECT window{};
    GetWindowRect(viewer.Handle(), &window);
    // The frame of the default border style keeps its room also while hidden.
    EXPECT_EQ(Client().right, window.right - window.left - 2 * GetSystemMetrics(SM_CXBORDER));
}

TEST_F(ViewerBars, ALongDocumentGetsTheVerticalBarAndIsLaidOutNarrower) {
    Show(Paragraphs(100));
    EXPECT_TRUE(Bar(WS_VSCROLL));
    EXPECT_FALSE(Bar(WS_HSCROLL));
    SCROLLINFO info{};
    info.cbSize = sizeof(info), info.fMask = SIF_ALL;
    GetScrollInfo(viewer.Handle(), SB_VERT, &info);
    EXPECT_EQ(static_cast<int>(info.nPage), Client().bottom);
    EXPECT_GT(info.nMax, 1000);
    // Loading a short document again takes the bar away.
    WriteBytes(folder / L"short.htm", "<p>short</p>");
    viewer.LoadFromFile(folder / L"short.htm");
    EXPECT_FALSE(Bar(WS_VSCROLL));
}

TEST_F(ViewerBars, AWideDocumentScrollsSideways) {
    Show("<pre>" + std::string(300, 'w') + "</pre>");
    ASSERT_TRUE(Bar(WS_HSCROLL));
    EXPECT_FALSE(Bar(WS_VSCROLL));
    SendMessageW(viewer.Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(GetScrollPos(viewer.Handle(), SB_HORZ), 15);
    SendMessageW(viewer.Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50000), 0);
    SCROLLINFO info{};
    info.cbSize = sizeof(info), info.fMask = SIF_ALL;
    GetScrollInfo(viewer.Handle(), SB_HORZ, &info);
    EXPECT_EQ(GetScrollPos(viewer.Handle(), SB_HORZ), info.nMax + 1 - static_cast<int>(info.nPage));
}

// The bar's top and bottom codes (a bar's context menu sends them) go to
// the ends of the document.
TEST_F(ViewerBars, TopAndBottomGoToTheEnds) {
    Show(Paragraphs(100));
    SCROLLINFO info{};
    info.cbSize = sizeof(info), info.fMask = SIF_ALL;
    GetScrollInfo(viewer.Handle(), SB_VERT, &info);
    SendMessageW(viewer.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(GetScrollPos(viewer.Handle(), SB_VERT), info.nMax + 1 - static_cast<int>(info.nPage));
    SendMessageW(viewer.Handle(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(GetScrollPos(viewer.Handle(), SB_VERT), 0);
}
