// Characters a face lacks, measured and drawn in an installed face that has
// them. Which faces exist is the machine's: the test finds a face and a
// script it lacks that another face has, through the same font calls, and
// skips where there is none.
#include <gtest/gtest.h>

#include "engine/core/Text.h"
#include "html/FontFallback.h"
#include "html/HtmlFonts.h"
#include "html/HtmlPaintDevice.h"
#include "tests/html/paint/Pixels.h"
#include "ui/GdiObject.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr int kWidth = 240, kHeight = 50;
// Letters of scripts that Latin faces often lack.
constexpr wchar_t kScriptLetters[] = {0x05D0, 0x0627, 0x0915, 0x0E01, 0x0531, 0x10D0, 0x0B95, 0x1200};

TGdiObject<HFONT> FaceFont(const std::wstring& face) {
    return TGdiObject<HFONT>(CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str()));
}

struct TLackingFace {
    std::wstring Face, Fallback;
    wchar_t Letter = 0;
};

// A face with Latin letters that lacks one of the script letters another
// installed face has.
TLackingFace FindLackingFace(HDC dc) {
    for (const std::wstring& face : ScreenFonts()) {
        if (face.starts_with(L'@')) continue;
        const TGdiObject<HFONT> font = FaceFont(face);
        TSelectObject selected(dc, font.Get());
        WORD glyph = 0;
        if (GetGlyphIndicesW(dc, L"a", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR || glyph == 0xFFFF) continue;
        for (wchar_t letter : kScriptLetters)
            if (std::wstring fallback = FallbackFace(dc, letter); !fallback.empty()) return {face, fallback, letter};
    }
    return {};
}

int WidthIn(HDC dc, const std::wstring& face, std::wstring_view text) {
    const TGdiObject<HFONT> font = FaceFont(face);
    TSelectObject selected(dc, font.Get());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void DrawIn(HDC dc, const std::wstring& face, int x, std::wstring_view text) {
    const TGdiObject<HFONT> font = FaceFont(face);
    TSelectObject selected(dc, font.Get());
    ExtTextOutW(dc, x, 5, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

}  // namespace

TEST(FontFallback, LettersTheFaceLacksComeFromAFaceThatHasThem) {
    const auto page = Filled(kWidth, kHeight, clWhite);
    HDC dc = page->Canvas().Handle();
    const TLackingFace lacking = FindLackingFace(dc);
    if (lacking.Face.empty()) GTEST_SKIP() << "no installed face lacks a script that another face has";
    TMyFont font;
    font.SetName(lacking.Face);
    font.SetHeight(-20);
    font.SetColor(clBlack);
    ThtGdiPaintDevice device(page->Canvas());
    device.SelectFont(font);
    const std::wstring letters(2, lacking.Letter), text = L"a" + letters + L"a";
    const int a = WidthIn(dc, lacking.Face, L"a"), middle = WidthIn(dc, lacking.Fallback, letters);
    EXPECT_EQ(device.TextWidth(text), 2 * a + middle) << WideToUtf8(lacking.Face + L" / " + lacking.Fallback);
    SIZE size{};
    EXPECT_EQ(device.FitText(text, a + middle, size), 3);
    EXPECT_EQ(size.cx, a + middle);
    ThtTextOut out;
    out.X = 0, out.Y = 5, out.Text = text, out.Color = clBlack;
    device.PaintText(out);

    const auto expected = Filled(kWidth, kHeight, clWhite);
    HDC reference = expected->Canvas().Handle();
    SetBkMode(reference, TRANSPARENT);
    DrawIn(reference, lacking.Face, 0, L"a");
    DrawIn(reference, lacking.Fallback, a, letters);
    DrawIn(reference, lacking.Face, a + middle, L"a");
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differing += PixelAt(*page, x, y) != PixelAt(*expected, x, y);
    EXPECT_EQ(differing, 0);
}
