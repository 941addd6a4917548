#include <gtest/gtest.h>

#include <cmath>

#include "controls/DialogControls.h"
#include "controls/PngFunctions.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/Bitmap.h"

namespace kf {
namespace {

TEST(PngFunctions, BlendScalesOpacityByType) {
    TPngImage rgba;
    rgba.CreateBlank(pctRgbAlpha, 2, 1);
    rgba.AlphaScanline(0)[1] = 100;
    BlendPngAlpha(rgba, 127);
    EXPECT_EQ(rgba.AlphaScanline(0)[0], 128);  // 255 / 256 * 128 = 127.5, to even
    EXPECT_EQ(rgba.AlphaScanline(0)[1], 50);

    TPngImage rgb;
    rgb.CreateBlank(pctRgb, 1, 1);
    BlendPngAlpha(rgb, 127);
    EXPECT_EQ(rgb.ColorType(), pctRgbAlpha);
    EXPECT_EQ(rgb.AlphaScanline(0)[0], 128);

    TPngImage grey;
    grey.CreateBlank(pctGrey, 1, 1);
    grey.Scanline(0)[0] = 90;
    BlendPngAlpha(grey, 127);
    EXPECT_EQ(grey.ColorType(), pctRgbAlpha);
    EXPECT_EQ(grey.AlphaScanline(0)[0], 127);
    EXPECT_EQ(grey.PixelColor(0, 0), (TPngRgb{90, 90, 90}));
}

TEST(PngFunctions, BlendKeepsTheTransparentColourTransparent) {
    TPngData data;
    data.Width = 2, data.Height = 1, data.ColorType = pctPalette;
    data.Palette = {{255, 0, 0}, {0, 0, 255}};
    data.PaletteAlpha = {0, 255};
    data.Pixels = {0, 1};
    TPngImage png;
    png.LoadFromBytes(test::Bytes(EncodePng(data)));
    ASSERT_EQ(png.TransparencyMode(), TPngTransparency::Bit);
    BlendPngAlpha(png, 127);
    EXPECT_EQ(png.PixelAlpha(0, 0), 0);
    EXPECT_EQ(png.PixelAlpha(1, 0), 127);
    EXPECT_EQ(png.PixelColor(1, 0), (TPngRgb{0, 0, 255}));
}

TEST(PngFunctions, GreyingMovesColoursToTheirGrey) {
    TPngImage rgb;
    rgb.CreateBlank(pctRgb, 1, 1);
    uint8_t* p = rgb.Scanline(0);
    p[0] = 30, p[1] = 200, p[2] = 100;  // blue, green, red
    GrayPngColours(rgb, 255);
    uint8_t grey = static_cast<uint8_t>(std::nearbyint(100 * 0.30 + 200 * 0.59 + 30 * 0.11));
    EXPECT_EQ(rgb.PixelColor(0, 0), (TPngRgb{grey, grey, grey}));

    TPngImage grey8;
    grey8.CreateBlank(pctGrey, 1, 1);
    grey8.Scanline(0)[0] = 77;
    GrayPngColours(grey8, 255);
    BlendPngAlpha(grey8, 255);
    EXPECT_EQ(grey8.PixelColor(0, 0), (TPngRgb{77, 77, 77}));
}

TEST(PngFunctions, DrawingWithOptionsLeavesTheImageAlone) {
    TPngImage png;
    png.CreateBlank(pctRgbAlpha, 4, 4);
    for (int y = 0; y < 4; ++y) std::fill_n(png.Scanline(y), 12, uint8_t{200});
    TPngData before = png.Data();
    TBitmap target(4, 4);
    target.Canvas().Brush().Color = clBlack;
    target.Canvas().FillRect({0, 0, 4, 4});
    DrawPngImage(png, target.Canvas(), {0, 0, 4, 4}, pngBlendOnDisabled | pngGrayscaleOnDisabled);
    GdiFlush();
    EXPECT_EQ(png.Data().Pixels, before.Pixels);
    EXPECT_EQ(png.Data().Alpha, before.Alpha);
    EXPECT_NEAR(static_cast<int>(target.ScanLine(1)[1] & 0xFF), 100, 3);  // half of 200 over black
}

TEST(PngFunctions, LuminanceShiftsWithinItsRange) {
    TPngImage rgb;
    rgb.CreateBlank(pctRgb, 1, 1);
    std::fill_n(rgb.Scanline(0), 3, uint8_t{128});
    ShiftPngLuminance(rgb, true, 255);
    EXPECT_EQ(rgb.PixelColor(0, 0), (TPngRgb{255, 255, 255}));
    ShiftPngLuminance(rgb, false, 255);
    EXPECT_EQ(rgb.PixelColor(0, 0), (TPngRgb{0, 0, 0}));
}

TEST(PngFunctions, PictureDataNamingTPNGObjectLoadsAsPng) {
    RegisterDialogControlClasses();
    TPngImage png;
    png.CreateBlank(pctRgb, 3, 2);
    std::string data = std::string("\x0ATPNGObject") + png.SaveToBytes();
    TPicture picture;
    picture.ReadData(test::Bytes(data));
    ASSERT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 3);
}

}  // namespace
}  // namespace kf
