// The GDI device on a bitmap: measures that agree with each other, and text
// that lands where it is put.
#include <gtest/gtest.h>

#include "html/HtmlDevice.h"
#include "html/HtmlFonts.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"

using namespace kf;

namespace {

TEST(HtmlDevice, GdiMeasuresAgreeAndNothingFitsNoRoom) {
    TBitmap bitmap(200, 40);
    TMyFont font;
    font.SetName(L"Tahoma");
    font.SetHeight(-16);
    ThtGdiDevice device(bitmap.Canvas());
    device.SelectFont(font);
    const ThtFontMetrics metrics = device.Metrics();
    EXPECT_GT(metrics.Height, 0);
    EXPECT_GT(metrics.Descent, 0);

    const std::wstring text = L"Licence agreement";
    const int whole = device.TextWidth(text);
    SIZE size{};
    EXPECT_EQ(device.FitText(text, whole, size), static_cast<int>(text.size()));
    EXPECT_EQ(size.cx, whole);
    const int five = device.TextWidth(text.substr(0, 5));
    EXPECT_EQ(device.FitText(text, five, size), 5);
    EXPECT_EQ(size.cx, five);
    EXPECT_EQ(device.FitText(text, five - 1, size), 4);

    for (int extent : {0, -3}) {
        EXPECT_EQ(device.FitText(text, extent, size), 0);
        EXPECT_EQ(size.cx, 0);
        EXPECT_EQ(size.cy, 0);
    }
    EXPECT_EQ(device.FitText(L"", 100, size), 0);
}

// The metrics are read once per selection; a font changed after it was
// selected is selected and read again.
TEST(HtmlDevice, GdiSelectsAChangedFontAgain) {
    TBitmap bitmap(200, 40);
    TMyFont font;
    font.SetName(L"Tahoma");
    font.SetHeight(-12);
    ThtGdiDevice device(bitmap.Canvas());
    device.SelectFont(font);
    const int height = device.Metrics().Height, width = device.TextWidth(L"Licence");
    EXPECT_EQ(device.Metrics().Height, height);
    font.SetHeight(-24);
    device.SelectFont(font);
    EXPECT_GT(device.Metrics().Height, height);
    EXPECT_GT(device.TextWidth(L"Licence"), width);
}

TEST(HtmlDevice, GdiTextIsDrawnInTheFontColourOnWhatWasThere) {
    TBitmap bitmap(120, 30);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().Color = clWhite;
    canvas.FillRect({0, 0, 120, 30});
    TMyFont font;
    font.SetHeight(-20);
    font.SetColor(clRed);
    {
        ThtGdiDevice device(canvas);
        device.SelectFont(font);
        device.TextOut(60, 2, L"WWW");
    }
    int red = 0, left = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint32_t pixel = bitmap.ScanLine(y)[x] & 0xFFFFFF;
            const uint32_t r = pixel >> 16, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            if (r > 0xC0 && g < 0x60 && b < 0x60) ++red;
            if (pixel != 0xFFFFFF && x < 60) ++left;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(left, 0);  // the background stays: nothing left of the text's start
}

}  // namespace
