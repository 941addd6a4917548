// Borders, control frames, clipping and tiles drawn on bitmaps and probed.
#include <gtest/gtest.h>

#include "html/HtmlDraw.h"
#include "html/StyleTypes.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"

using namespace kf;

namespace {

const TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF, kWhite = 0xFFFFFF;

// A 40 x 40 white bitmap.
struct TPicture {
    TBitmap bitmap{40, 40};
    TPicture() { FillSolidRect(Dc(), {0, 0, 40, 40}, kWhite); }
    HDC Dc() { return bitmap.Canvas().Handle(); }
    // As TColor (0x00BBGGRR).
    TColor At(int x, int y) const {
        const uint32_t p = bitmap.ScanLine(y)[x];
        return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
    }
};

const RECT kOuter{0, 0, 40, 40}, kInner{6, 6, 34, 34};

TEST(HtmlDraw, SolidSidesNoneSidesAndShades) {
    TPicture p;
    DrawBorder(p.Dc(), kOuter, kInner, {kRed, kGreen, kBlue, kYellow}, {bdsSolid, bdsSolid, bdsSolid, bdsNone}, clNone);
    EXPECT_EQ(p.At(2, 20), kRed);
    EXPECT_EQ(p.At(20, 2), kGreen);
    EXPECT_EQ(p.At(37, 20), kBlue);
    EXPECT_EQ(p.At(20, 37), kWhite);  // the bottom side is none
    EXPECT_EQ(p.At(20, 20), kWhite);

    TPicture inset;
    const TColor grey = 0x808080;
    DrawBorder(inset.Dc(), kOuter, kInner, {grey, grey, grey, grey}, {bdsInset, bdsInset, bdsInset, bdsInset}, clNone);
    EXPECT_EQ(inset.At(2, 20), DarkerColor(grey));
    EXPECT_EQ(inset.At(37, 20), LighterColor(grey));
    EXPECT_EQ(DarkerColor(0x0A0602), 0x080402);   // (2, 6, 10): 1.5, 4.5, 7.5 round to even
    EXPECT_EQ(LighterColor(0x0064E6), 0x0073FF);  // (230, 100, 0): capped at 255

    TPicture groove;
    DrawBorder(groove.Dc(), kOuter, kInner, {grey, grey, grey, grey}, {bdsGroove, bdsGroove, bdsGroove, bdsGroove},
               clNone);
    EXPECT_EQ(groove.At(1, 20), DarkerColor(grey));  // outer half of the left side
    EXPECT_EQ(groove.At(5, 20), LighterColor(grey));
}

TEST(HtmlDraw, EqualRectanglesDrawNothingAndHugeBordersAreClamped) {
    TPicture p;
    DrawBorder(p.Dc(), kInner, kInner, {kRed, kRed, kRed, kRed}, {bdsSolid, bdsSolid, bdsSolid, bdsSolid}, clNone);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(p.At(i, i), kWhite);
    DrawBorder(p.Dc(), {0, -100000, 40, 20000}, {6, 6, 34, 34}, {kRed, kRed, kRed, kRed},
               {bdsSolid, bdsSolid, bdsSolid, bdsSolid}, clNone);
    EXPECT_EQ(p.At(2, 20), kRed);
}

TEST(HtmlDraw, DoubleSidesLeaveTheMiddleThirdToTheBackground) {
    const struct {
        int width, third;
    } cases[] = {{3, 1}, {4, 1}, {5, 2}, {9, 3}};
    for (const auto& c : cases) {
        TPicture p;
        const RECT inner{c.width, c.width, 40 - c.width, 40 - c.width};
        DrawBorder(p.Dc(), kOuter, inner, {kRed, kRed, kRed, kRed}, {bdsDouble, bdsDouble, bdsDouble, bdsDouble},
                   kYellow);
        EXPECT_EQ(p.At(c.third - 1, 20), kRed) << c.width;
        EXPECT_EQ(p.At(c.third, 20), kYellow) << c.width;
        EXPECT_EQ(p.At(c.width - 1, 20), kRed) << c.width;
    }
}

TEST(HtmlDraw, DottedSidesHaveGapsOnTheBackground) {
    TPicture p;
    DrawBorder(p.Dc(), kOuter, {2, 2, 38, 38}, {kBlue, kBlue, kBlue, kBlue},
               {bdsDotted, bdsDotted, bdsDotted, bdsDotted}, kYellow);
    int blue = 0, yellow = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            blue += p.At(x, y) == kBlue;
            yellow += p.At(x, y) == kYellow;
        }
    // Wine strokes a geometric dotted pen with few dots; Windows with many.
    EXPECT_GT(blue, 3);
    EXPECT_GT(yellow, 20);
    EXPECT_EQ(p.At(20, 20), kWhite);
}

TEST(HtmlDraw, ControlFrameAndClip) {
    TPicture p;
    DrawControlFrame(p.Dc(), {0, 0, 20, 20}, false, false, false, kYellow);
    EXPECT_EQ(p.At(10, 10), kYellow);
    EXPECT_EQ(p.At(0, 10), ThemedColor(SystemColor(COLOR_BTNSHADOW)));  // sunken: shadow left and top
    EXPECT_EQ(p.At(18, 10), 0xC0C0C0);
    EXPECT_EQ(p.At(19, 10), 0xC0C0C0);
    EXPECT_EQ(p.At(20, 10), kWhite);

    {
        TClipToRect clip(p.Dc(), {25, 25, 30, 30}, false);
        FillSolidRect(p.Dc(), {20, 20, 40, 40}, kRed);
    }
    EXPECT_EQ(p.At(27, 27), kRed);
    EXPECT_EQ(p.At(22, 22), kWhite);
    FillSolidRect(p.Dc(), {20, 20, 22, 22}, kGreen);  // the clip is gone again
    EXPECT_EQ(p.At(21, 21), kGreen);

    EXPECT_EQ(ScaleRect({1, 3, 5, 7}, 2.5, 0.5).left, 2);  // 2.5 rounds to even
    EXPECT_EQ(ScaleRect({1, 3, 5, 7}, 2.5, 0.5).top, 2);   // 1.5 too
}

TEST(HtmlDraw, TilesOfStripsAreWidenedAndEmptyImagesGiveNone) {
    const struct {
        int w, h, askW, askH, tileW, tileH;
    } cases[] = {{1, 1, 300, 50, 100, 50}, {1, 40, 300, 300, 100, 40}, {7, 1, 300, 30, 7, 30}, {7, 9, 300, 300, 7, 9}};
    for (const auto& c : cases) {
        TBitmap image(c.w, c.h);
        auto tile = EnlargeTile(image, c.askW, c.askH);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->Width(), c.tileW);
        EXPECT_EQ(tile->Height(), c.tileH);
    }
    TBitmap empty;
    EXPECT_EQ(EnlargeTile(empty, 300, 300), nullptr);
}

}  // namespace
