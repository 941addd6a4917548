// The display state and its web palette, clipped and wrapped text and the
// edit control of HTML text fields.
#include <gtest/gtest.h>

#include "html/CanvasText.h"
#include "html/HtmlGlobals.h"
#include "html/StyleColors.h"
#include "tests/html/paint/Pixels.h"
#include "ui/Form.h"

using namespace kf;
using namespace kf::test;

namespace {

TEST(DisplayState, ColourDepthPaletteAndFlag) {
    struct {
        int Bits, Normal;
        bool Palette;
        TColor Flag;
    } cases[] = {{1, 4, false, 0x02000000}, {4, 4, false, 0x02000000}, {8, 8, true, 0x02000000},
                 {16, 24, false, 0}, {32, 24, false, 0}};
    HDC screen = GetDC(nullptr);
    for (const auto& c : cases) {
        SetDisplayState(c.Bits, screen);
        EXPECT_EQ(ScreenColorBits(), c.Normal) << c.Bits;
        EXPECT_EQ(ViewerPalette() != nullptr, c.Palette) << c.Bits;
        EXPECT_EQ(PaletteRelativeFlag(), c.Flag) << c.Bits;
    }
    SetDisplayState(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES), screen);
    ReleaseDC(nullptr, screen);
}

TEST(DisplayState, WebPalette) {
    TPaletteEntries system{};
    system[0] = {1, 2, 3, 0};
    system[255] = {4, 5, 6, 0};
    system[100] = {9, 9, 9, 0};  // overwritten
    const TPaletteEntries p = WebPaletteEntries(system);
    auto rgb = [&](int i) { return RGB(p[i].peRed, p[i].peGreen, p[i].peBlue); };
    EXPECT_EQ(rgb(0), RGB(1, 2, 3));
    EXPECT_EQ(rgb(255), RGB(4, 5, 6));
    EXPECT_EQ(rgb(10), RGB(55, 55, 55));
    EXPECT_EQ(rgb(11), RGB(115, 55, 55));
    EXPECT_EQ(rgb(224), RGB(235, 255, 255));  // the cube's last, white left out
    EXPECT_EQ(rgb(225), RGB(135, 135, 135));
    EXPECT_EQ(rgb(244), RGB(245, 245, 245));
    EXPECT_EQ(rgb(245), RGB(255, 255, 254));
    for (int i = 10; i < 246; ++i) {
        EXPECT_NE(rgb(i), RGB(250, 250, 250)) << i;
        EXPECT_NE(rgb(i), RGB(0, 0, 0)) << i;
    }
}

// A green bitmap whose canvas writes black in a font of Height pixels.
std::unique_ptr<TBitmap> TextBitmap(int width, int height, int fontHeight) {
    auto bitmap = Filled(width, height, clLime);
    TFont& font = bitmap->Canvas().Font();
    font.SetName(L"Tahoma");
    font.SetHeight(-fontHeight);
    font.SetColor(clBlack);
    return bitmap;
}

TEST(DisplayState, ClippedTextOutPaintsItsRectangleOnlyWithASolidBrush) {
    auto bitmap = TextBitmap(60, 20, 14);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Brush().Style = TBrushStyle::Clear;
    ClippedTextOut(canvas, {0, 0, 30, 20}, 2, 2, L"WWWWWWWW");
    EXPECT_EQ(PixelAt(*bitmap, 0, 0), clLime);  // background untouched
    EXPECT_EQ(PixelAt(*bitmap, 40, 8), clLime);  // clipped
    canvas.Brush().Style = TBrushStyle::Solid;
    canvas.Brush().Color = clWhite;
    ClippedTextOut(canvas, {30, 0, 60, 20}, 32, 2, L"i");
    EXPECT_EQ(PixelAt(*bitmap, 58, 18), clWhite);  // the rectangle filled
}

TEST(DisplayState, WrappedTextBreaksAtWordsInsideItsRectangle) {
    auto bitmap = TextBitmap(60, 60, 12);
    TCanvas& canvas = bitmap->Canvas();
    SetTextAlign(canvas.Handle(), TA_BASELINE);
    DrawWrappedText(canvas, {0, 0, 50, 60}, L"WWW WWW WWW");
    auto inked = [&](int top, int bottom, int left, int right) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) count += PixelAt(*bitmap, x, y) != clLime;
        return count;
    };
    EXPECT_GT(inked(0, 14, 0, 50), 10);   // the first line from the top, not above it
    EXPECT_GT(inked(14, 45, 0, 50), 20);  // the words that did not fit below
    EXPECT_EQ(inked(0, 60, 50, 60), 0);
    EXPECT_EQ(GetTextAlign(canvas.Handle()), static_cast<UINT>(TA_BASELINE));
}

TEST(DisplayState, ControlASelectsAllOfAnEditButNotWithShift) {
    TForm form(nullptr);
    auto* edit = new ThtEdit(&form);
    edit->SetParent(&form);
    edit->HandleNeeded();
    SetWindowTextW(edit->Handle(), L"some text");
    BYTE keys[256]{};
    for (bool shift : {true, false}) {
        SendMessageW(edit->Handle(), EM_SETSEL, 0, 0);
        keys[VK_CONTROL] = 0x80, keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageW(edit->Handle(), WM_KEYDOWN, 'A', 0);
        DWORD start = 0, end = 0;
        SendMessageW(edit->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(end, shift ? 0u : 9u) << shift;
    }
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

}  // namespace
