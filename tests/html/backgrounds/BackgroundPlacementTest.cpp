// Where the tiles of background pictures go, as the recording device sees
// them: the page's picture scrolled or fixed, blocks and table cells with
// their repeat and position, list-item pictures, pictures that cannot be
// used, and printed pages with and without backgrounds.
#include <gtest/gtest.h>

#include <memory>

#include "html/HtmlPrintPage.h"
#include "html/ReadHTML.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/FakePaintDevice.h"
#include "tests/ui/TestImages.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr int kWidth = 400, kHeight = 300;

bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

class Backgrounds : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(folder / L"a.bmp", MakeBitmapFile(40, 20, [](int, int) { return 0xFF0000u; }));
        WriteBytes(folder / L"empty.bmp", MakeBitmapFile(0, 0, [](int, int) { return 0u; }));
        WriteBytes(folder / L"bad.bmp", "BM no bitmap");
    }
    void Lay(const std::string& html, bool viewImages = true) {
        document = std::make_unique<ThtDocument>();
        document->ImageHost->ViewImages = viewImages;
        document->ImageHost->ExpandSourceName = [this](const std::wstring& name) { return folder / name; };
        TBuffer buffer(html, L"");
        THtmlParser parser(buffer);
        parser.ParseHTML(*document);
        int scrollWidth = 0;
        height = document->ArrangeDocument(device, kWidth, kHeight, scrollWidth);
    }
    // Paints the document from ScrollTop; Page, when given, is the printed page.
    void Paint(int scrollTop = 0, TPrintPage* page = nullptr) {
        device.Tiles.clear();
        ThtPainter painter{device, nullptr, RECT{0, 0, kWidth, kHeight}, scrollTop, page};
        document->PaintDocument(painter, 0);
    }

    TempDir folder;
    TRecordingDevice device;
    std::unique_ptr<ThtDocument> document;
    int height = 0;
};

// The page's picture scrolls with the text unless it is fixed to the view,
// and starts from the first tile that reaches the view's top left.
TEST_F(Backgrounds, ThePagePictureScrollsOrStaysFixed) {
    const struct {
        const char* Body;
        POINT Scroll;
        int X, Y;
    } cases[] = {
        {"<body background=a.bmp>", {0, 0}, 0, 0},
        {"<body background=a.bmp>", {0, 30}, 0, -10},   // 30 down: half a 20-pixel tile
        {"<body background=a.bmp>", {50, 0}, -10, 0},   // 50 right: a quarter of a 40-pixel tile
        {"<body background=a.bmp bgproperties=fixed>", {50, 30}, 0, 0},
        {"<body style=\"background: url(a.bmp) fixed\">", {0, 30}, 0, 0},
        {"<body style=\"background-image: url(a.bmp); background-position: 10px 5px\">", {0, 0}, -30, -15},
    };
    for (const auto& c : cases) {
        Lay(std::string(c.Body) + "<p>text</p>");
        ASSERT_NE(document->BackgroundImage, nullptr) << c.Body;
        device.Tiles.clear();
        const RECT clip{0, 0, kWidth, kHeight};
        document->PaintPageBackground(device, clip, clip, c.Scroll, {2000, 2000});
        ASSERT_EQ(device.Tiles.size(), 1u) << c.Body;
        const ThtTiles& t = device.Tiles[0];
        EXPECT_EQ(std::make_pair(t.X, t.Y), std::make_pair(c.X, c.Y)) << c.Body << " " << c.Scroll.y;
        EXPECT_EQ(std::make_pair(t.XEnd, t.YEnd), std::make_pair(kWidth, kHeight)) << c.Body;
        EXPECT_TRUE(t.Clip == clip);
    }
}

// A block's picture is placed in its padding box by position and repeat.
TEST_F(Backgrounds, BlockPicturesFollowPositionAndRepeat) {
    const std::string box = "<body style=\"margin:0\"><div style=\"width:100px; height:50px; padding:5px; "
                            "border:2px solid; background: url(a.bmp) ";
    // The padding box is (2, 2) .. (112, 62).
    const struct {
        const char* Style;
        ThtTiles Tiles;  // X, Y, XEnd, YEnd
    } cases[] = {
        {"", {.X = 2, .Y = 2, .XEnd = 112, .YEnd = 62}},
        {"no-repeat", {.X = 2, .Y = 2, .XEnd = 3, .YEnd = 3}},
        {"no-repeat right bottom", {.X = 72, .Y = 42, .XEnd = 73, .YEnd = 43}},
        {"no-repeat center", {.X = 37, .Y = 22, .XEnd = 38, .YEnd = 23}},
        {"repeat-x 0 10px", {.X = 2, .Y = 12, .XEnd = 112, .YEnd = 13}},
        {"repeat-y 50% 0", {.X = 37, .Y = 2, .XEnd = 38, .YEnd = 62}},
        {"repeat 30px 30px", {.X = -8, .Y = -8, .XEnd = 112, .YEnd = 62}},  // tiles before the offset too
    };
    for (const auto& c : cases) {
        Lay(box + c.Style + "\">text</div>");
        Paint();
        ASSERT_EQ(device.Tiles.size(), 1u) << c.Style;
        const ThtTiles& t = device.Tiles[0];
        EXPECT_EQ(std::make_tuple(t.X, t.Y, t.XEnd, t.YEnd),
                  std::make_tuple(c.Tiles.X, c.Tiles.Y, c.Tiles.XEnd, c.Tiles.YEnd))
            << c.Style;
        EXPECT_TRUE(t.Clip == (RECT{2, 2, 112, 62})) << c.Style;
    }
}

// Only the part of a block in the view is tiled, from the first tile that
// reaches it.
TEST_F(Backgrounds, AScrolledBlockTilesOnlyWhatIsInView) {
    Lay("<body style=\"margin:0\"><div style=\"height:1000px; background:url(a.bmp)\">text</div>");
    Paint(500);
    ASSERT_EQ(device.Tiles.size(), 1u);
    const ThtTiles& t = device.Tiles[0];
    EXPECT_EQ(t.Clip.top, -2);  // two pixels above the view, as blocks paint their colour
    EXPECT_EQ(t.Clip.bottom, kHeight);
    EXPECT_EQ(t.Y, -20);        // 1000 - 500 + 20 tiles above: the one at document y 480
}

TEST_F(Backgrounds, TablesAndCellsTakeTheirAttributeOrStyle) {
    const struct {
        const char* Html;
        size_t Tiles;
    } cases[] = {
        {"<table background=a.bmp><tr><td>cell</td></tr></table>", 1},
        {"<table><tr><td background=a.bmp>one</td><td>two</td></tr></table>", 1},
        {"<table><tr background=a.bmp><td>one</td><td>two</td></tr></table>", 2},  // the row's for each cell
        {"<table><tr><td style=\"background-image:url(a.bmp)\">one</td></tr></table>", 1},
        {"<table><tr><td background=a.bmp style=\"background-image:none\">one</td></tr></table>", 0},
    };
    for (const auto& c : cases) {
        Lay(c.Html);
        Paint();
        EXPECT_EQ(device.Tiles.size(), c.Tiles) << c.Html;
    }
    Lay("<table cellspacing=0 cellpadding=0 border=0><tr><td background=a.bmp>cell</td></tr></table>");
    Paint();
    ASSERT_EQ(device.Tiles.size(), 1u);
    EXPECT_EQ(device.Tiles[0].X, device.Tiles[0].Clip.left);  // from the cell's corner
}

// A missing, damaged or empty picture is no picture: nothing is tiled and
// nothing hangs.
TEST_F(Backgrounds, PicturesThatCannotBeUsedAreNone) {
    for (const char* name : {"missing.bmp", "bad.bmp", "empty.bmp", ""}) {
        Lay(std::string("<body background=\"") + name + "\"><div style=\"background-image:url(" + name +
            ")\">text</div><ul style=\"list-style-image:url(" + name + ")\"><li>item</ul>");
        EXPECT_EQ(document->BackgroundImage, nullptr) << name;
        Paint();
        EXPECT_TRUE(device.Tiles.empty()) << name;
    }
}

TEST_F(Backgrounds, ImagesOffShowNoPictures) {
    Lay("<body background=a.bmp><div style=\"background:url(a.bmp)\">text</div>", false);
    EXPECT_EQ(document->BackgroundImage, nullptr);
    Paint();
    EXPECT_TRUE(device.Tiles.empty());
}

// A list item's picture replaces its bullet: once, 16 pixels left of the
// text, its bottom on the first line's baseline.
TEST_F(Backgrounds, AListItemPictureReplacesTheBullet) {
    Lay("<body style=\"margin:0\"><ul style=\"list-style-image:url(a.bmp)\"><li>first<li>second</ul><ul><li>disc</ul>");
    Paint();
    ASSERT_EQ(device.Tiles.size(), 2u);
    const ThtTiles& t = device.Tiles[0];
    EXPECT_EQ(t.X, 40 - 16);  // the item's 40-pixel indent
    EXPECT_EQ(std::make_pair(t.XEnd, t.YEnd), std::make_pair(t.X + 1, t.Y + 1));
    EXPECT_EQ(t.Clip.right - t.Clip.left, 40);
    EXPECT_GT(device.Tiles[1].Y, t.Y);
}

// Printed pages show block and cell pictures only when backgrounds print.
TEST_F(Backgrounds, PrintedPagesShowPicturesOnlyWithBackgrounds) {
    Lay("<div style=\"background:url(a.bmp)\">text</div><table><tr><td background=a.bmp>cell</td></tr></table>");
    for (bool backgrounds : {false, true}) {
        TPrintPage page;
        page.PageHeight = kHeight;
        page.Backgrounds = backgrounds;
        page.StartPaint(0, RECT{0, 0, kWidth, kHeight});
        Paint(0, &page);
        EXPECT_EQ(device.Tiles.size(), backgrounds ? 2u : 0u);
    }
}

}  // namespace
