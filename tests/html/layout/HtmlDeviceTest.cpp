// The GDI device on a bitmap: measures that agree with each other, and text
// that lands where it is put.
#include <gtest/gtest.h>

#include "html/HtmlDevice.h"
#include "html/HtmlFonts.h"
#include "html/IndentManager.h"
#include "html/SectionText.h"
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

// The GDI device counting its text measurements; without extents, layout
// measures each line again.
struct TCountingGdiDevice : ThtGdiDevice {
    TCountingGdiDevice(TCanvas& canvas, bool keepExtents) : ThtGdiDevice(canvas), KeepExtents(keepExtents) {}
    int TextWidth(std::wstring_view text) override { return ++Calls, ThtGdiDevice::TextWidth(text); }
    int FitText(std::wstring_view text, int maxExtent, SIZE& size) override {
        return ++Calls, ThtGdiDevice::FitText(text, maxExtent, size);
    }
    std::span<const int> FittedExtents() const override {
        return KeepExtents ? ThtGdiDevice::FittedExtents() : std::span<const int>();
    }
    bool KeepExtents;
    int Calls = 0;
};

// A line fitted in one piece takes its width from the fitting: the lines
// (where centred text starts shows their widths) are the same as when
// each line is measured again, with fewer measurements.
TEST(HtmlDevice, LinesTakeTheirWidthsFromTheFitting) {
    TBitmap bitmap(300, 40);
    TMyFont font, bold;
    font.SetName(L"Tahoma");
    font.SetHeight(-13);
    bold.SetName(L"Tahoma");
    bold.SetHeight(-13);
    bold.SetStyle(1u << fsBold);
    std::wstring words;
    for (int i = 0; i < 60; ++i) words += i % 7 ? L"licence " : L"agreement, ";
    std::vector<LineRec> lines[2];
    int calls[2] = {};
    for (const bool keep : {false, true}) {
        TCountingGdiDevice device(bitmap.Canvas(), keep);
        TSectionText s;
        s.TextAlign = TTextAlign::Center;
        s.ChangeFont(&font);
        s.Append(words, 0);
        s.ChangeFont(&bold);
        s.Append(L"bold words after it", static_cast<int>(words.size()));
        s.FinishText(static_cast<int>(s.Text.size()));
        TIndentManager indent;
        indent.Init(0, 250);
        int maxWidth = 0, caret = 0;
        s.Arrange(device, 0, 0, 250, indent, maxWidth, caret);
        lines[keep] = s.Lines;
        calls[keep] = device.Calls;
    }
    ASSERT_EQ(lines[0].size(), lines[1].size());
    ASSERT_GT(lines[0].size(), 5u);
    for (size_t i = 0; i < lines[0].size(); ++i) {
        EXPECT_EQ(lines[1][i].Start, lines[0][i].Start) << i;
        EXPECT_EQ(lines[1][i].CharCount, lines[0][i].CharCount) << i;
        EXPECT_EQ(lines[1][i].PaintX, lines[0][i].PaintX) << i;
    }
    EXPECT_LT(calls[1], calls[0] - static_cast<int>(lines[0].size()) / 2);
}

}  // namespace
