// Bitmaps through masks, regions of a bitmap's pixels, printer bands and
// tiles.
#include <gtest/gtest.h>

#include <vector>

#include "html/HtmlImageDraw.h"
#include "tests/html/paint/Pixels.h"

using namespace kf;
using namespace kf::test;

namespace {

// 4 x 4 red with a mask that makes the left half transparent.
struct TMasked {
    std::unique_ptr<TBitmap> image = Filled(4, 4, clRed);
    std::unique_ptr<TBitmap> mask = Filled(4, 4, clBlack);
    TMasked() { FillSolidRect(mask->Canvas().Handle(), {0, 0, 2, 4}, clWhite); }
};

TEST(ImageDraw, TransparentBitmapKeepsTheBackgroundWhereTheMaskIsWhite) {
    TMasked m;
    auto canvas = Filled(20, 20, clLime);
    DrawTransparentBitmap(canvas->Canvas().Handle(), *m.image, *m.mask, 0, 0, 8, 8);
    EXPECT_EQ(PixelAt(*canvas, 1, 1), clLime);
    EXPECT_EQ(PixelAt(*canvas, 6, 6), clRed);
    EXPECT_EQ(PixelAt(*canvas, 10, 6), clLime);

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
    EXPECT_EQ(PixelAt(*canvas, 1, 1), clLime);
}

DWORD RegionRects(HRGN region) {
    std::vector<BYTE> data(GetRegionData(region, 0, nullptr));
    GetRegionData(region, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    return reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount;
}

TEST(ImageDraw, BitmapToRegionTakesThePixelsOfOtherColours) {
    auto white = Filled(5, 5, clWhite);
    EXPECT_EQ(BitmapToRegion(*white, nullptr, clWhite), nullptr);

    // 3000 one-pixel runs: built in two chunks of rectangles.
    auto dots = Filled(6000, 1, clWhite);
    for (int x = 0; x < 6000; x += 2) dots->ScanLine(0)[x] = 0;
    HRGN region = BitmapToRegion(*dots, nullptr, clWhite);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(RegionRects(region), 3000u);
    EXPECT_TRUE(PtInRegion(region, 5998, 0));
    EXPECT_FALSE(PtInRegion(region, 5999, 0));
    DeleteObject(region);

    const XFORM doubled = {2, 0, 0, 2, 10, 0};
    region = BitmapToRegion(*Filled(2, 2, clRed), &doubled, clWhite);
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 14);
    DeleteObject(region);
}

TEST(ImageDraw, MaskedBandIsDrawnOnlyWhereOpaque) {
    TMasked m;
    FillSolidRect(m.image->Canvas().Handle(), {0, 2, 4, 4}, clBlue);  // rows 2 and 3 blue
    auto canvas = Filled(20, 20, clLime);
    DrawMaskedBitmapClipped(canvas->Canvas().Handle(), 0, 0, 8, 8, *m.image, *m.mask, 2, 2);
    EXPECT_EQ(PixelAt(*canvas, 1, 1), clLime);  // transparent half
    EXPECT_EQ(PixelAt(*canvas, 6, 1), clBlue);   // the band's rows, stretched
    EXPECT_EQ(PixelAt(*canvas, 6, 7), clBlue);
    EXPECT_EQ(PixelAt(*canvas, 6, 9), clLime);
    for (int sourceY : {-1, 4}) DrawMaskedBitmapClipped(canvas->Canvas().Handle(), 0, 10, 8, 8, *m.image, *m.mask, sourceY, 2);
    DrawMaskedBitmapClipped(canvas->Canvas().Handle(), 0, 10, 8, 8, *m.image, *m.mask, 0, 0);
    EXPECT_EQ(PixelAt(*canvas, 6, 12), clLime);
}

TEST(ImageDraw, TilesCoverTheAreaAndAnEmptyImageDrawsNothing) {
    auto canvas = Filled(10, 10, clLime);
    auto tile = Filled(3, 3, clRed);
    tile->ScanLine(0)[0] = 0xFF0000FF;  // blue top-left pixel in each tile
    TileBitmap(canvas->Canvas().Handle(), *tile, nullptr, -1, -1, 10, 10);
    EXPECT_EQ(PixelAt(*canvas, 2, 2), clBlue);
    EXPECT_EQ(PixelAt(*canvas, 8, 8), clBlue);
    EXPECT_EQ(PixelAt(*canvas, 9, 9), clRed);

    TMasked m;
    auto masked = Filled(8, 4, clLime);
    TileBitmap(masked->Canvas().Handle(), *m.image, m.mask.get(), 0, 0, 8, 4);
    EXPECT_EQ(PixelAt(*masked, 5, 1), clLime);
    EXPECT_EQ(PixelAt(*masked, 7, 1), clRed);
    TBitmap empty;
    TileBitmap(masked->Canvas().Handle(), empty, nullptr, 0, 0, 8, 4);  // returns: no step of 0
}

}  // namespace
