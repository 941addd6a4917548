// Characters a face lacks, measured and drawn in an installed face that has
// them. Which faces exist is the machine's: the test finds a face and a
// script it lacks that another face has, through the same font calls, and
// skips where there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// A face with Latin letters that lacks one of Letters that another
// installed face has.
TLackingFace FindLackingFace(HDC dc, std::wstring_view letters) {
    for (const std::wstring& face : ScreenFonts()) {
        if (face.starts_with(L'@')) continue;
        const TGdiObject<HFONT> font = FaceFont(face);
        TSelectObject selected(dc, font.Get());
        WORD glyph = 0;
        if (GetGlyphIndicesW(dc, L"a", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR || glyph == 0xFFFF) continue;
        for (wchar_t letter : letters)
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

// Pieces of text each in its face, one after the other from the left, as
// the viewer should paint them.
std::unique_ptr<TBitmap> DrawnInTurn(std::initializer_list<std::pair<std::wstring, std::wstring>> pieces) {
    auto page = Filled(kWidth, kHeight, clWhite);
    HDC dc = page->Canvas().Handle();
    SetBkMode(dc, TRANSPARENT);
    int x = 0;
    for (const auto& [face, text] : pieces) {
        const TGdiObject<HFONT> font = FaceFont(face);
        TSelectObject selected(dc, font.Get());
        ExtTextOutW(dc, x, 5, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
        x += WidthIn(dc, face, text);
    }
    return page;
}

int Differing(const TBitmap& left, const TBitmap& right) {
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differing += PixelAt(left, x, y) != PixelAt(right, x, y);
    return differing;
}

// A page painted through the viewer's device in a face that lacks one of
// Letters; Lacking.Face is empty where the machine has none.
struct TFallbackPage {
    explicit TFallbackPage(std::wstring_view letters) : Lacking(FindLackingFace(Dc, letters)) {
        Font.SetName(Lacking.Face);
        Font.SetHeight(-20);
        Font.SetColor(clBlack);
        Device.SelectFont(Font);
    }
    void Paint(const std::wstring& text) {
        ThtTextOut out;
        out.X = 0, out.Y = 5, out.Text = text, out.Color = clBlack;
        Device.PaintText(out);
    }
    std::wstring Faces() const { return Lacking.Face + L" / " + Lacking.Fallback; }

    std::unique_ptr<TBitmap> Page = Filled(kWidth, kHeight, clWhite);
    HDC Dc = Page->Canvas().Handle();
    TLackingFace Lacking;
    TMyFont Font;
    ThtGdiPaintDevice Device{Page->Canvas()};
};

}  // namespace

TEST(FontFallback, LettersTheFaceLacksComeFromAFaceThatHasThem) {
    TFallbackPage page(std::wstring_view(kScriptLetters, std::size(kScriptLetters)));
    const TLackingFace& lacking = page.Lacking;
    if (lacking.Face.empty()) GTEST_SKIP() << "no installed face lacks a script that another face has";
    const std::wstring letters(2, lacking.Letter), text = L"a" + letters + L"a";
    const int a = WidthIn(page.Dc, lacking.Face, L"a"), middle = WidthIn(page.Dc, lacking.Fallback, letters);
    EXPECT_EQ(page.Device.TextWidth(text), 2 * a + middle) << WideToUtf8(page.Faces());
    SIZE size{};
    EXPECT_EQ(page.Device.FitText(text, a + middle, size), 3);
    EXPECT_EQ(size.cx, a + middle);
    page.Paint(text);
    const auto expected = DrawnInTurn({{lacking.Face, L"a"}, {lacking.Fallback, letters}, {lacking.Face, L"a"}});
    EXPECT_EQ(Differing(*page.Page, *expected), 0);
}

// The fallback font of a style has the letters: a face's italic or bold
// face may lack a script its regular face has (DejaVu Sans Oblique has no
// Arabic), and then the style gives way to the letters.
TEST(FontFallback, TheFallbackFontOfEveryStyleHasTheLetters) {
    const std::wstring arabic = L"\x0627\x0644\x0639\x0631\x0628\x064A\x0629";
    TFallbackPage page(arabic.substr(0, 1));
    if (page.Lacking.Face.empty()) GTEST_SKIP() << "no installed face lacks Arabic that another face has";
    for (const auto& [weight, italic] : {std::pair{FW_NORMAL, 0}, {FW_BOLD, 0}, {FW_NORMAL, 1}, {FW_BOLD, 1}}) {
        SCOPED_TRACE(testing::Message() << "weight " << weight << ", italic " << italic);
        const TGdiObject<HFONT> font(CreateFontW(-20, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                                 page.Lacking.Face.c_str()));
        TSelectObject selected(page.Dc, font.Get());
        for (const TFallbackRun& run : FallbackRuns(page.Dc, arabic)) {
            ASSERT_NE(run.Font, nullptr);
            TSelectObject fallback(page.Dc, run.Font);
            std::vector<WORD> glyphs(run.Length);
            GetGlyphIndicesW(page.Dc, arabic.data() + run.Start, static_cast<int>(run.Length), glyphs.data(),
                             GGI_MARK_NONEXISTING_GLYPHS);
            EXPECT_EQ(std::ranges::count(glyphs, 0xFFFF), 0);
        }
    }
}

// Hebrew words with a number between them, in a fallback face while the
// number is in the page's face, stand from right to left on the line: the
// second word at the left of the number, the first at its right.
TEST(FontFallback, RightToLeftWordsAcrossFacesStandInTheirOrder) {
    TFallbackPage page(L"\x05D0");
    const TLackingFace& lacking = page.Lacking;
    if (lacking.Face.empty()) GTEST_SKIP() << "no installed face lacks Hebrew that another face has";
    const std::wstring first = L"\x05D0\x05D1", second = L"\x05D2\x05D3\x05D4";
    page.Paint(L"a" + first + L"1" + second + L"a");
    const auto expected = DrawnInTurn(
        {{lacking.Face, L"a"}, {lacking.Fallback, second}, {lacking.Face, L"1"}, {lacking.Fallback, first},
         {lacking.Face, L"a"}});
    EXPECT_EQ(Differing(*page.Page, *expected), 0) << WideToUtf8(page.Faces());
}

namespace {

// Installed faces as the fallback sees them: one face has Found, none has
// anything else. Counts the lookups of a face for a character.
struct TCountingFaces : IFallbackFaces {
    std::wstring FaceWith(HDC, wchar_t ch) override {
        ++Lookups;
        return ch == Found ? kFace : L"";
    }
    bool Has(HDC, const std::wstring& face, wchar_t ch) override { return face == kFace && ch == Found; }

    static constexpr const wchar_t* kFace = L"Fallback Face";
    wchar_t Found = 0;
    int Lookups = 0;
};

// The fallback asks Faces while it lives, whichever way the test ends.
struct TReplacedFaces {
    explicit TReplacedFaces(IFallbackFaces& faces) { SetFallbackFaces(&faces); }
    ~TReplacedFaces() { SetFallbackFaces(nullptr); }
    TReplacedFaces(const TReplacedFaces&) = delete;
    TReplacedFaces& operator=(const TReplacedFaces&) = delete;
};

// Two characters of the private use area the selected font lacks.
std::wstring LackedCharacters(HDC dc) {
    std::wstring lacked;
    for (wchar_t ch = 0xE000; ch < 0xF8FF && lacked.size() < 2; ++ch) {
        WORD glyph = 0;
        if (GetGlyphIndicesW(dc, &ch, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR && glyph == 0xFFFF)
            lacked += ch;
    }
    return lacked;
}

}  // namespace

// A character is looked for once: again, in the same text or a later one,
// it costs no lookup, whether no face has it (it stays in the selected
// font, which draws its box) or one has.
TEST(FontFallback, ACharacterIsLookedForOnce) {
    TCountingFaces faces;
    const TReplacedFaces replaced(faces);
    auto page = Filled(kWidth, kHeight, clWhite);
    HDC dc = page->Canvas().Handle();
    const TGdiObject<HFONT> font = FaceFont(L"Tahoma");
    TSelectObject selected(dc, font.Get());
    const std::wstring lacked = LackedCharacters(dc);
    ASSERT_EQ(lacked.size(), 2u) << "the selected font has the whole private use area";
    const wchar_t missing = lacked[0];
    faces.Found = lacked[1];

    auto runs = FallbackRuns(dc, std::wstring{L'a', missing, L'a', missing});
    EXPECT_EQ(faces.Lookups, 1);
    EXPECT_TRUE(NeedsNoFallback(runs));
    runs = FallbackRuns(dc, std::wstring{missing, faces.Found, missing, faces.Found});
    EXPECT_EQ(faces.Lookups, 2);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].Font, nullptr);
    EXPECT_NE(runs[1].Font, nullptr);
    EXPECT_EQ(runs[3].Font, runs[1].Font);
    FallbackRuns(dc, std::wstring{missing, faces.Found});
    EXPECT_EQ(faces.Lookups, 2);
}
