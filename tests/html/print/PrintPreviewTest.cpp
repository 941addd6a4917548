// The print preview shown under Wine and driven by window messages: pages
// turned by keys and the zoom changed, with screenshots for review.
#include <gtest/gtest.h>

#include "html/HtmlViewer.h"
#include "html/PrintPreview.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/paint/Pixels.h"
#include "ui/Form.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

struct TPageChanges : TObject {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
};

void Key(HWND window, UINT key) {
    SendMessageW(window, WM_KEYDOWN, key, 0);
    UpdateWindow(window);
    DispatchPendingMessages();
}

}  // namespace

TEST(PrintPreview, TurnsPagesAndZoomsByKeys) {
    TempDir folder;
    std::string html = "<html><body><h2>Preview</h2>";
    for (int i = 1; i <= 90; ++i) html += "<p style=\"margin:0\">Line " + std::to_string(i) + " of the preview</p>";
    WriteBytes(folder / L"long.htm", html + "</body></html>");
    THtmlViewer viewer(nullptr);
    viewer.LoadFromFile(folder / L"long.htm");
    TMetaFilePrinter printer;
    ASSERT_EQ(viewer.PrintOrCount(&printer, false, 1, 9999), 2);

    TForm form(nullptr);
    TPrintPreview preview(nullptr);
    preview.SetParent(&form);
    form.SetBounds(0, 0, 420, 520);
    preview.SetBounds(0, 0, 400, 480);
    form.Show();
    preview.SetPrinter(&printer);
    TPageChanges changes;
    preview.OnPageChange = TNotifyEvent::Bind<&TPageChanges::Changed>(&changes);
    const HWND window = preview.Handle();
    UpdateWindow(window);
    DispatchPendingMessages();
    EXPECT_EQ(preview.CurrentPage(), 1);
    // The whole page fits: grey desk around white paper.
    const auto picture = PictureOf(window);
    EXPECT_EQ(PixelAt(*picture, 3, 3), static_cast<TColor>(ColorToRGB(SystemColor(COLOR_APPWORKSPACE))));
    EXPECT_EQ(PixelAt(*picture, 200, 240), clWhite);

    Key(window, VK_NEXT);
    EXPECT_EQ(preview.CurrentPage(), 2);
    Key(window, VK_NEXT);  // there is no third page
    EXPECT_EQ(preview.CurrentPage(), 2);
    SaveWindowScreenshot(window, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-print-preview-page2.png");
    Key(window, VK_HOME);
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_EQ(changes.Count, 2);

    const int fitted = preview.Zoom();
    Key(window, VK_ADD);
    EXPECT_EQ(preview.ZoomMode(), zmPercent);
    EXPECT_EQ(preview.Zoom(), fitted * 5 / 4);
    preview.SetZoom(100);
    UpdateWindow(window);
    DispatchPendingMessages();
    SaveWindowScreenshot(window, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-print-preview-100.png");
    // At full size the page is wider than the window: it scrolls.
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(window, SB_HORZ, &info);
    EXPECT_GT(info.nMax, static_cast<int>(info.nPage));
    preview.SetParent(nullptr);
}
