// Bitmaps through masks, regions of a bitmap's pixels, printer bands and
// tiles.
#include <gtest/gtest.h>

#include <vector>

#include "html/HtmlImageDraw.h"
#include "tests/html/paint/Pixels.h"

using namespace kf;
using namespace kf::test;

namespace {

const TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

// 4 x 4 red with a mask that makes the left half transparent.
struct TMasked {
    std::unique_ptr<TBitmap> image = Filled(4, 4, kRed);
    std::unique_ptr<TBitmap> mask = Filled(4, 4, kBlack);
    TMasked() { FillSolidRect(mask->Canvas().Handle(), {0, 0, 2, 4}, kWhite); }
};

TEST(ImageDraw, TransparentBitmapKeepsTheBackgroundWhereTheMaskIsWhite) {
    TMasked m;
    auto canvas = Filled(20, 20, kGreen);
    DrawTransparentBitmap(canvas->Canvas().Handle(), *m.image, *m.mask, 0, 0, 8, 8);
    EXPECT_EQ(PixelAt(*canvas, 1, 1), kGreen);
    EXPECT_EQ(PixelAt(*canvas, 6, 6), kRed);
    EXPECT_EQ(PixelAt(*canvas, 10, 6), kGreen);

    // A monochrome device gets nothing, nor does anyone from an empty image.
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(mono, bits);
    PatBlt(mono, 0, 0, 8, 8, WHITENESS);
    DrawTransparentBitmap(mono, *m.image, *m.mask, 0, 0, 8, 8);
    EXPECT_EQ(GetPixel(mono, 6, 6), RGB(255, 255, 255));
    SelectObject(mono, old);
    DeleteObject(bits);
    DeleteDC(mono);
    TBitmap empty;
    DrawTransparentBitmap(canvas->Canvas().Handle(), empty, empty, 0, 0, 8, 8);
    DrawBitmapDIB(canvas->Canvas().Handle(), 0, 0, 8, 8, empty);
    EXPECT_EQ(PixelAt(*canvas, 1, 1), kGreen);
}

DWORD RegionRects(HRGN region) {
    std::vector<BYTE> data(GetRegionData(region, 0, nullptr));
    GetRegionData(region, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    return reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount;
}

TEST(ImageDraw, BitmapToRegionTakesThePixelsOfOtherColours) {
    auto white = Filled(5, 5, kWhite);
    EXPECT_EQ(BitmapToRegion(*white, nullptr, kWhite), nullptr);

    // 3000 one-pixel runs: built in two chunks of rectangles.
    auto dots = Filled(6000, 1, kWhite);
    for (int x = 0; x < 6000; x += 2) dots->ScanLine(0)[x] = 0;
    HRGN region = BitmapToRegion(*dots, nullptr, kWhite);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(RegionRects(region), 3000u);
    EXPECT_TRUE(PtInRegion(region, 5998, 0));
    EXPECT_FALSE(PtInRegion(region, 5999, 0));
    DeleteObject(region);

    const XFORM doubled = {2, 0, 0, 2, 10, 0};
    region = BitmapToRegion(*Filled(2, 2, kRed), &doubled, kWhite);
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 14);
    DeleteObject(region);
}

TEST(ImageDraw, MaskedBandIsDrawnOnlyWhereOpaque) {
    TMasked m;
    FillSolidRect(m.image->Canvas().Handle(), {0, 2, 4, 4}, kBlue);  // rows 2 and 3 blue
    auto canvas = Filled(20, 20, kGreen);
    DrawMaskedBitmapClipped(canvas->Canvas().Handle(), 0, 0, 8, 8, *m.image, *m.mask, 2, 2);
    EXPECT_EQ(PixelAt(*canvas, 1, 1), kGreen);  // transparent half
    EXPECT_EQ(PixelAt(*canvas, 6, 1), kBlue);   // the band's rows, stretched
    EXPECT_EQ(PixelAt(*canvas, 6, 7), kBlue);
    EXPECT_EQ(PixelAt(*canvas, 6, 9), kGreen);
    for (int sourceY : {-1, 4}) DrawMaskedBitmapClipped(canvas->Canvas().Handle(), 0, 10, 8, 8, *m.image, *m.mask, sourceY, 2);
    DrawMaskedBitmapClipped(canvas->Canvas().Handle(), 0, 10, 8, 8, *m.image, *m.mask, 0, 0);
    EXPECT_EQ(PixelAt(*canvas, 6, 12), kGreen);
}

TEST(ImageDraw, TilesCoverTheAreaAndAnEmptyImageDrawsNothing) {
    auto canvas = Filled(10, 10, kGreen);
    auto tile = Filled(3, 3, kRed);
    tile->ScanLine(0)[0] = 0xFF0000FF;  // blue top-left pixel in each tile
    TileBitmap(canvas->Canvas().Handle(), *tile, nullptr, -1, -1, 10, 10);
    EXPECT_EQ(PixelAt(*canvas, 2, 2), kBlue);
    EXPECT_EQ(PixelAt(*canvas, 8, 8), kBlue);
    EXPECT_EQ(PixelAt(*canvas, 9, 9), kRed);

    TMasked m;
    auto masked = Filled(8, 4, kGreen);
    TileBitmap(masked->Canvas().Handle(), *m.image, m.mask.get(), 0, 0, 8, 4);
    EXPECT_EQ(PixelAt(*masked, 5, 1), kGreen);
    EXPECT_EQ(PixelAt(*masked, 7, 1), kRed);
    TBitmap empty;
    TileBitmap(masked->Canvas().Handle(), empty, nullptr, 0, 0, 8, 4);  // returns: no step of 0
}

}  // namespace
