// Pages with background pictures shown by the viewer under Wine: a tiled
// page picture that scrolls with the text and a fixed one that stays,
// blocks and cells with their own pictures; screenshots for review and
// pixel probes.
#include <gtest/gtest.h>

#include <string>

#include "tests/html/ShownViewer.h"
#include "tests/html/paint/Pixels.h"
#include "tests/ui/TestImages.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

// A 20 x 20 tile: red above, blue below, so that a vertical shift shows.
uint32_t RedOverBlue(int, int y) { return y < 10 ? 0xFF0000 : 0x0000FF; }
// A 1-pixel-high strip: green on the left, yellow on the right.
uint32_t GreenYellow(int x, int) { return x < 4 ? 0x00FF00 : 0xFFFF00; }

class BackgroundPage : public ShownViewer {
protected:
    // A long page of text right of a 40-pixel margin where only the
    // background shows.
    void Show(const std::string& body) {
        WriteBytes(folder / L"tile.bmp", MakeBitmapFile(20, 20, RedOverBlue));
        WriteBytes(folder / L"strip.bmp", MakeBitmapFile(8, 1, GreenYellow));
        std::string html = "<html>" + body + "<h3>Backgrounds</h3>";
        for (int i = 1; i <= 80; ++i) html += "<p>Line " + std::to_string(i) + " of the text.</p>";
        ShowViewer(html, 400, 300);
    }
    void Save(const wchar_t* name) {
        UpdateWindow(viewer.Handle());
        DispatchPendingMessages();
        SaveWindowScreenshot(viewer.Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + name);
    }
    TColor Pixel(int x, int y) { return PixelAt(*Picture(), x, y); }
    // One line down: 16 pixels, not a whole tile. The whole view is painted
    // again, so that the screen shows what its picture does.
    void LineDown() {
        SendMessageW(viewer.Handle(), WM_KEYDOWN, VK_DOWN, 0);
        const RECT due = Due();
        RECT client{};
        GetClientRect(viewer.Handle(), &client);
        EXPECT_TRUE(EqualRect(&due, &client));
        UpdateWindow(viewer.Handle());
        DispatchPendingMessages();
    }
};

TEST_F(BackgroundPage, ATiledPagePictureScrollsWithTheText) {
    Show("<body background=tile.bmp style=\"margin:0 0 0 40px\">");
    Save(L"html-background-tiled.png");
    EXPECT_EQ(Pixel(5, 2), clRed);
    EXPECT_EQ(Pixel(5, 12), clBlue);
    EXPECT_EQ(Pixel(25, 22), clRed);  // the next tile down and right
    LineDown();
    EXPECT_EQ(Pixel(5, 0), clBlue);   // document y 16
    EXPECT_EQ(Pixel(5, 6), clRed);    // document y 22
}

TEST_F(BackgroundPage, AFixedPagePictureStaysWhileTheTextScrolls) {
    Show("<body background=tile.bmp bgproperties=fixed style=\"margin:0 0 0 40px\">");
    LineDown();
    Save(L"html-background-fixed-scrolled.png");
    EXPECT_GT(GetScrollPos(viewer.Handle(), SB_VERT), 0);
    EXPECT_EQ(Pixel(5, 0), clRed);
    EXPECT_EQ(Pixel(5, 12), clBlue);
    EXPECT_EQ(Pixel(5, 22), clRed);
}

// A picture one pixel high fills a block's width as its tiles would; a
// cell shows its own picture over the page's colour.
TEST_F(BackgroundPage, BlockAndCellPictures) {
    Show("<body style=\"margin:0 0 0 40px\" bgcolor=white><div style=\"height:30px; background:url(strip.bmp) "
         "repeat-x\"></div><table cellspacing=0 cellpadding=0><tr><td background=tile.bmp width=60 height=40>"
         "</td></tr></table>");
    Save(L"html-background-blocks.png");
    EXPECT_EQ(Pixel(20, 0), clWhite);  // left of the block
    EXPECT_EQ(Pixel(41, 0), clLime);
    EXPECT_EQ(Pixel(46, 0), clYellow);
    EXPECT_EQ(Pixel(49, 0), clLime);   // the next 8-pixel tile
    EXPECT_EQ(Pixel(41, 1), clWhite);  // no repeat down
    EXPECT_EQ(Pixel(45, 32), clRed);
    EXPECT_EQ(Pixel(45, 42), clBlue);
}

}  // namespace
