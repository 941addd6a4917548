// Colour reduction: palette lookups, the dithering walk and its error
// spread, and the conversion the image loading calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "html/ColourReduction.h"
#include "tests/html/paint/Pixels.h"

using namespace kf;
using namespace kf::test;

namespace {

TEST(Dither, FastLookupAnswersEachColourCellFromItsFirstColour) {
    TFastColorLookup lookup({{0, 0, 0, 0}, {8, 0, 0, 0}, {4, 0, 0, 0}});
    uint8_t r = 0, g = 0, b = 0;
    EXPECT_EQ(lookup.MapColor(7, 0, 0, r, g, b), 0);  // the cell of black, which claimed it first
    EXPECT_EQ(lookup.MapColor(12, 0, 0, r, g, b), 1);
    EXPECT_EQ(r, 8);
    EXPECT_EQ(lookup.MapColor(200, 0, 0, r, g, b), 1);  // searched: the nearest
    EXPECT_EQ(lookup.MapColor(201, 1, 1, r, g, b), 1);  // its cell remembers
    TNetscapeColorLookup cube;
    EXPECT_EQ(cube.MapColor(255, 26, 48, r, g, b), 36 * 5 + 0 * 6 + 1);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 51);
}

// The mean of a channel over the bitmap.
double MeanRed(const TBitmap& bitmap) {
    double sum = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) sum += PixelAt(bitmap, x, y) & 0xFF;
    return sum / (bitmap.Width() * bitmap.Height());
}

TEST(Dither, FloydSteinbergKeepsTheMeanAndExactColoursStay) {
    struct {
        TColor Color;
        int Dither, Width;
        double Mean, Tolerance;
    } cases[] = {
        {0x808080, 0, 16, 102, 0},   // no dithering: the nearest cube level
        {0x808080, 1, 16, 128, 4},   // dithered: the grey on average
        {0x808080, 1, 1, 102, 0},    // one pixel a row: 5/16 of each error reaches the next, too little to flip
        {0x996633, 1, 16, 0x33, 0},  // a cube colour: no error to spread
        {0xFEFEFE, 1, 16, 255, 0},   // errors are clamped, never past white
    };
    for (const auto& c : cases) {
        auto source = Filled(c.Width, 16, c.Color);
        auto reduced = ReduceBitmapColors(*source, 3, c.Dither);
        EXPECT_NEAR(MeanRed(*reduced), c.Mean, c.Tolerance) << std::hex << c.Color << " " << c.Dither;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < c.Width; ++x) EXPECT_EQ((PixelAt(*reduced, x, y) & 0xFF) % 51, 0);
        if (c.Color == 0x996633) {
            EXPECT_EQ(PixelAt(*reduced, 3, 3), 0x996633);
        }
    }
}

std::vector<PALETTEENTRY> EntriesOf(HPALETTE palette) {
    std::vector<PALETTEENTRY> entries(256);
    entries.resize(GetPaletteEntries(palette, 0, 256, entries.data()));
    DeleteObject(palette);
    return entries;
}

bool Holds(const std::vector<PALETTEENTRY>& entries, BYTE r, BYTE g, BYTE b) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const PALETTEENTRY& e) { return e.peRed == r && e.peGreen == g && e.peBlue == b; });
}

TEST(Dither, OptimisedPaletteHoldsTheImagesColours) {
    auto three = Filled(6, 2, 0x0000C8);  // (200, 0, 0)
    FillSolidRect(three->Canvas().Handle(), {2, 0, 4, 2}, 0x640000);  // (0, 0, 100)
    FillSolidRect(three->Canvas().Handle(), {4, 0, 6, 2}, 0x0A141E);  // (30, 20, 10)
    GdiFlush();
    const auto exact = EntriesOf(CreateOptimizedPalette(*three, 8, 8, false));
    EXPECT_EQ(exact.size(), 8u);
    EXPECT_TRUE(Holds(exact, 200, 0, 0) && Holds(exact, 0, 0, 100) && Holds(exact, 30, 20, 10));
    auto reduced = ReduceBitmapColors(*three, 5, 1);
    EXPECT_EQ(PixelAt(*reduced, 0, 0), 0x0000C8);
    EXPECT_EQ(PixelAt(*reduced, 5, 1), 0x0A141E);

    // 64 greys into 4 colours: nodes merge until 4 leaves are left.
    TBitmap greys(64, 1);
    for (int x = 0; x < 64; ++x) greys.ScanLine(0)[x] = 0x010101u * static_cast<uint32_t>(x * 4);
    const auto four = EntriesOf(CreateOptimizedPalette(greys, 4, 8, false));
    ASSERT_EQ(four.size(), 4u);
    for (const PALETTEENTRY& e : four) EXPECT_TRUE(e.peRed == e.peGreen && e.peGreen == e.peBlue);
    EXPECT_FALSE(Holds(four, 0, 0, 0) && Holds(four, 252, 252, 252));

    const auto kept = EntriesOf(CreateOptimizedPalette(*three, 256, 8, true));
    EXPECT_EQ(kept.size(), 256u);
    EXPECT_TRUE(Holds(kept, 255, 255, 255));  // a static colour
    const auto cube = EntriesOf(CreateCubePalette());
    ASSERT_EQ(cube.size(), 216u);
    EXPECT_TRUE(Holds(cube, 51, 102, 255));
}

TEST(Dither, ReductionsAndTheConversion) {
    auto source = Filled(4, 4, 0x123456);
    EXPECT_EQ(PixelAt(*ReduceBitmapColors(*source, 0, 1), 1, 1), 0x123456);  // a copy
    EXPECT_EQ(PixelAt(*ReduceBitmapColors(*source, 9, 1), 1, 1), 0);         // blank
    EXPECT_EQ(PixelAt(*ReduceBitmapColors(*source, 3, 7), 1, 1), 0);
    auto statics = ReduceBitmapColors(*Filled(4, 4, 0xFF00FF), 1, 1);       // magenta is a static colour
    EXPECT_EQ(PixelAt(*statics, 2, 2), 0xFF00FF);
    auto web = ReduceBitmapColors(*Filled(4, 4, 0x3737FF), 4, 1);           // (255, 55, 55) is in the web palette
    EXPECT_EQ(PixelAt(*web, 2, 2), 0x3737FF);
    TBitmap empty;
    EXPECT_EQ(ConvertToPaletteBitmap(empty), nullptr);
    EXPECT_NE(ConvertToPaletteBitmap(*source), nullptr);
}

}  // namespace
