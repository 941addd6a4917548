// Characters a face lacks, measured and drawn in an installed face that has
// them. Which faces exist is the machine's: the test finds a face and a
// script it lacks that another face has, through the same font calls, and
// skips where there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/core/Text.h"
#include "html/FontFallback.h"
#include "html/HtmlFonts.h"
#include "html/HtmlPaintDevice.h"
#include "tests/html/FileCallLog.h"
#include "tests/html/paint/Pixels.h"
#include "ui/GdiObject.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr int kWidth = 240, kHeight = 100, kTop = 5;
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

int AscentOf(HDC dc, const std::wstring& face) {
    const TGdiObject<HFONT> font = FaceFont(face);
    TSelectObject selected(dc, font.Get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return metrics.tmAscent;
}

// Pieces of text each in its face, one after the other from the left on
// the baseline of the first one's face, as the viewer should paint them.
std::unique_ptr<TBitmap> DrawnInTurn(std::initializer_list<std::pair<std::wstring, std::wstring>> pieces) {
    auto page = Filled(kWidth, kHeight, clWhite);
    HDC dc = page->Canvas().Handle();
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    const int baseline = kTop + AscentOf(dc, pieces.begin()->first);
    int x = 0;
    for (const auto& [face, text] : pieces) {
        const TGdiObject<HFONT> font = FaceFont(face);
        TSelectObject selected(dc, font.Get());
        ExtTextOutW(dc, x, baseline, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
        x += WidthIn(dc, face, text);
    }
    return page;
}

// A page painted through the viewer's device.
struct TTextPage {
    void Select(const std::wstring& face) {
        Font.SetName(face);
        Font.SetHeight(-20);
        Font.SetColor(clBlack);
        Device.SelectFont(Font);
    }
    void Paint(const std::wstring& text) {
        ThtTextOut out;
        out.X = 0, out.Y = kTop, out.Text = text, out.Color = clBlack;
        Device.PaintText(out);
    }

    std::unique_ptr<TBitmap> Page = Filled(kWidth, kHeight, clWhite);
    HDC Dc = Page->Canvas().Handle();
    TMyFont Font;
    ThtGdiPaintDevice Device{Page->Canvas()};
};

// A page in a face that lacks one of Letters; Lacking.Face is empty where
// the machine has none.
struct TFallbackPage : TTextPage {
    explicit TFallbackPage(std::wstring_view letters) : Lacking(FindLackingFace(Dc, letters)) { Select(Lacking.Face); }
    std::wstring Faces() const { return Lacking.Face + L" / " + Lacking.Fallback; }

    TLackingFace Lacking;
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
    EXPECT_EQ(DifferingPixels(*page.Page, *expected), 0) << WideToUtf8(page.Faces());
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
    EXPECT_EQ(DifferingPixels(*page.Page, *expected), 0) << WideToUtf8(page.Faces());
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

// A page with Tahoma selected, two characters of the private use area it
// lacks, and TFaces as the installed faces the fallback sees.
template <class TFaces>
class FallbackInTahoma : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(lacked.size(), 2u) << "the selected font has the whole private use area"; }

    TFaces faces;
    const TReplacedFaces replaced{faces};
    const std::unique_ptr<TBitmap> page = Filled(kWidth, kHeight, clWhite);
    const HDC dc = page->Canvas().Handle();
    const TGdiObject<HFONT> font = FaceFont(L"Tahoma");
    const TSelectObject selected{dc, font.Get()};
    const std::wstring lacked = LackedCharacters(dc);
};
using FontFallbackCounted = FallbackInTahoma<TCountingFaces>;

}  // namespace

// A character is looked for once: again, in the same text or a later one,
// it costs no lookup, whether no face has it (it stays in the selected
// font, which draws its box) or one has.
TEST_F(FontFallbackCounted, ACharacterIsLookedForOnce) {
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

namespace {

// An installed face: its ascent at the tests' size and which characters of
// the basic plane it has glyphs for, as GDI draws them.
struct TFaceGlyphs {
    std::wstring Face;
    int Ascent = 0;
    std::vector<WORD> Glyphs;  // by character; 0xFFFF where the face has none
    bool Has(wchar_t ch) const { return Glyphs[ch] != 0xFFFF; }
};

std::vector<TFaceGlyphs> InstalledFaces(HDC dc) {
    std::wstring all(0x10000, L'\0');
    for (size_t ch = 0; ch < all.size(); ++ch) all[ch] = static_cast<wchar_t>(ch);
    std::vector<TFaceGlyphs> faces;
    for (const std::wstring& face : ScreenFonts()) {
        if (face.starts_with(L'@')) continue;
        const TGdiObject<HFONT> font = FaceFont(face);
        TSelectObject selected(dc, font.Get());
        TFaceGlyphs glyphs{face, AscentOf(dc, face), std::vector<WORD>(all.size())};
        if (GetGlyphIndicesW(dc, all.data(), static_cast<int>(all.size()), glyphs.Glyphs.data(),
                             GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR)
            faces.push_back(std::move(glyphs));
    }
    return faces;
}

// The face with an "x" of the least ascent: a glyph drawn in the cell of
// any other face, from the same top, would end below its line.
const TFaceGlyphs* LowestFace(const std::vector<TFaceGlyphs>& faces) {
    const TFaceGlyphs* lowest = nullptr;
    for (const TFaceGlyphs& face : faces)
        if (face.Has(L'x') && (!lowest || face.Ascent < lowest->Ascent)) lowest = &face;
    return lowest;
}

bool IsWhite(const TBitmap& page, int x, int y) { return PixelAt(page, x, y) == clWhite; }

// The lowest row with ink in the columns [Left, Right); -1 where none.
int InkBottom(const TBitmap& page, int left, int right) {
    for (int y = page.Height() - 1; y >= 0; --y)
        for (int x = left; x < right; ++x)
            if (!IsWhite(page, x, y)) return y;
    return -1;
}

// Whether Ch in Face, drawn alone on a baseline, has ink that ends on it
// and stays within its advance.
bool SitsOnTheBaseline(const std::wstring& face, wchar_t ch) {
    auto page = Filled(kWidth, kHeight, clWhite);
    HDC dc = page->Canvas().Handle();
    const int advance = WidthIn(dc, face, std::wstring(1, ch)), baseline = kHeight - 10;
    if (advance <= 0 || advance >= kWidth / 2) return false;
    const TGdiObject<HFONT> font = FaceFont(face);
    TSelectObject selected(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    ExtTextOutW(dc, 10, baseline, 0, nullptr, &ch, 1, nullptr);
    return InkBottom(*page, 10, 10 + advance) == baseline - 1 && InkBottom(*page, 0, 10) < 0 &&
           InkBottom(*page, 10 + advance, kWidth) < 0;
}

struct TOtherAscent {
    std::wstring Face, Fallback;
    wchar_t Letter = 0;
};

// A face with an "x" and a face of another ascent that has a letter the
// first lacks, one that sits on the baseline; empty faces where the
// machine has none.
TOtherAscent FindFacesOfOtherAscents(HDC dc) {
    const std::vector<TFaceGlyphs> faces = InstalledFaces(dc);
    for (const TFaceGlyphs& face : faces) {
        if (!face.Has(L'x')) continue;
        for (const TFaceGlyphs& other : faces) {
            if (std::abs(other.Ascent - face.Ascent) < 3) continue;
            int tried = 0;
            for (wchar_t ch = 0x100; ch < 0xFFFF && tried < 50; ++ch) {
                if (!NeedsGlyph(ch) || face.Has(ch) || !other.Has(ch)) continue;
                ++tried;
                if (SitsOnTheBaseline(other.Face, ch)) return {face.Face, other.Face, ch};
            }
        }
    }
    return {};
}

// Installed faces as the fallback sees them: Fallback has Letter, no face
// has anything else.
struct TOneLetterFaces : IFallbackFaces {
    std::wstring FaceWith(HDC, wchar_t ch) override { return ch == Letter ? Fallback : L""; }
    bool Has(HDC, const std::wstring& face, wchar_t ch) override { return face == Fallback && ch == Letter; }

    std::wstring Fallback;
    wchar_t Letter = 0;
};

}  // namespace

// A letter drawn in a fallback face whose ascent differs from the page
// face's sits on the line's baseline, as the letters beside it do.
TEST(FontFallback, ALetterInAFaceOfAnotherAscentSitsOnTheLinesBaseline) {
    TTextPage page;
    const TOtherAscent found = FindFacesOfOtherAscents(page.Dc);
    if (found.Face.empty()) GTEST_SKIP() << "no two installed faces of different ascents where one lacks a letter";
    TOneLetterFaces faces;
    faces.Fallback = found.Fallback, faces.Letter = found.Letter;
    const TReplacedFaces replaced(faces);
    page.Select(found.Face);
    page.Paint(std::wstring{L'x', found.Letter, L'x'});
    const int x = WidthIn(page.Dc, found.Face, L"x"), letter = WidthIn(page.Dc, found.Fallback, {&found.Letter, 1});
    const int baseline = kTop + AscentOf(page.Dc, found.Face);
    EXPECT_EQ(InkBottom(*page.Page, 0, x), baseline - 1);
    EXPECT_EQ(InkBottom(*page.Page, x, x + letter), baseline - 1)
        << WideToUtf8(found.Face + L" / " + found.Fallback) << " U+" << std::hex << int(found.Letter);

    // A background fills the page face's cell behind the letter too.
    FillSolidRect(page.Dc, {0, 0, kWidth, kHeight}, clWhite);
    ThtTextOut out;
    out.X = 0, out.Y = kTop, out.Text = std::wstring{L'x', found.Letter, L'x'}, out.Background = clYellow;
    page.Device.PaintText(out);
    const int bottom = kTop + page.Device.Metrics().Height, middle = x + letter / 2;
    EXPECT_TRUE(IsWhite(*page.Page, middle, kTop - 1));
    EXPECT_FALSE(IsWhite(*page.Page, middle, kTop));
    EXPECT_FALSE(IsWhite(*page.Page, middle, bottom - 1));
    EXPECT_TRUE(IsWhite(*page.Page, middle, bottom));
}

// The face the fallback takes for a character has its glyph: a face that
// only claims it (Wine reports a face's characters past U+FFFF cut to 16
// bits, so mathematical letters at U+1D400 claim the Hangul at U+D400)
// would draw its box in its own cell.
TEST(FontFallback, TheFaceTakenForACharacterHasItsGlyph) {
    TTextPage page;
    const std::vector<TFaceGlyphs> faces = InstalledFaces(page.Dc);
    const TFaceGlyphs* base = LowestFace(faces);
    ASSERT_NE(base, nullptr);
    page.Select(base->Face);
    std::map<std::wstring, const TFaceGlyphs*> byName;
    for (const TFaceGlyphs& face : faces) byName[face.Face] = &face;
    int wrong = 0;
    for (unsigned ch = 0x20; ch <= 0xFFFF; ++ch) {
        if (!NeedsGlyph(static_cast<wchar_t>(ch)) || base->Has(static_cast<wchar_t>(ch))) continue;
        const std::wstring face = FallbackFace(page.Dc, static_cast<wchar_t>(ch));
        if (face.empty() || (byName.contains(face) && byName[face]->Has(static_cast<wchar_t>(ch)))) continue;
        if (++wrong <= 5) ADD_FAILURE() << "U+" << std::hex << ch << " in " << WideToUtf8(face);
    }
    EXPECT_EQ(wrong, 0);
}

// A character no installed face has stays in the page's face, which draws
// its box on the line, not below it in the cell of a face that claims it.
TEST(FontFallback, ACharacterNoFaceHasStaysOnItsLine) {
    TTextPage page;
    const std::vector<TFaceGlyphs> faces = InstalledFaces(page.Dc);
    const TFaceGlyphs* base = LowestFace(faces);
    ASSERT_NE(base, nullptr);
    const auto noFaceHas = [&](wchar_t ch) {
        return NeedsGlyph(ch) && std::ranges::none_of(faces, [ch](const TFaceGlyphs& face) { return face.Has(ch); });
    };
    // The last Hangul syllable no face has, else the last character of the plane.
    wchar_t missing = 0;
    for (wchar_t ch = 0xD7A3; ch >= 0xAC00 && !missing; --ch)
        if (noFaceHas(ch)) missing = ch;
    for (wchar_t ch = 0xFFFD; ch > 0x20 && !missing; --ch)
        if (noFaceHas(ch)) missing = ch;
    ASSERT_NE(missing, 0) << "the installed faces have every character";
    page.Select(base->Face);
    page.Paint(std::wstring{L'x', missing, L'x'});
    const ThtFontMetrics metrics = page.Device.Metrics();
    const int x = WidthIn(page.Dc, base->Face, L"x");
    EXPECT_EQ(page.Device.TextWidth(std::wstring(1, missing)), WidthIn(page.Dc, base->Face, {&missing, 1}));
    for (int y = 0; y < kHeight; ++y)
        for (int left = 0; left < kWidth; ++left)
            if (!IsWhite(*page.Page, left, y) && (y < kTop || y >= kTop + metrics.Height))
                FAIL() << "ink at (" << left << ", " << y << ") outside the line's rows " << kTop << " to "
                       << kTop + metrics.Height << ", U+" << std::hex << int(missing) << ", x " << std::dec << x;
}

namespace {

// Installed faces as the fallback sees them, answered from their glyphs,
// with a count of the questions asked.
struct TCountedFaces : IFallbackFaces {
    std::wstring FaceWith(HDC, wchar_t ch) override {
        ++Asked;
        const auto face = std::ranges::find_if(Faces, [ch](const TFaceGlyphs& f) { return f.Has(ch); });
        return face == Faces.end() ? L"" : face->Face;
    }
    bool Has(HDC, const std::wstring& name, wchar_t ch) override {
        ++Asked;
        return std::ranges::any_of(Faces, [&](const TFaceGlyphs& f) { return f.Face == name && f.Has(ch); });
    }

    std::vector<TFaceGlyphs> Faces;
    int Asked = 0;
};

std::wstring FaceOf(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return lf.lfFaceName;
}

// Count letters of Letters in no repeating order, a space after every fifth.
std::wstring Mixed(std::wstring_view letters, size_t count) {
    std::wstring text;
    unsigned seed = 7;
    while (text.size() < count) {
        seed = seed * 1103515245 + 12345;
        text += text.size() % 6 == 5 ? L' ' : letters[(seed >> 16) % letters.size()];
    }
    return text;
}

}  // namespace

// A long text asks the installed faces about each of its letters once, not
// once for each time it stands in the text, and each letter takes the face
// the search takes for it in a fresh viewer: Arabic, Hebrew, Devanagari and
// CJK in a face that lacks them, and a character no face has stays in the
// page's face.
TEST(FontFallback, ALongTextsLettersAreLookedForOnceEach) {
    auto page = Filled(kWidth, kHeight, clWhite);
    HDC dc = page->Canvas().Handle();
    TCountedFaces faces;
    faces.Faces = InstalledFaces(dc);
    const TReplacedFaces replaced(faces);
    const auto noFaceHas = [&](wchar_t ch) {
        return std::ranges::none_of(faces.Faces, [ch](const TFaceGlyphs& face) { return face.Has(ch); });
    };
    wchar_t missing = 0;
    for (wchar_t ch = 0xD7A3; ch > 0x20 && !missing; --ch)
        if (NeedsGlyph(ch) && noFaceHas(ch)) missing = ch;
    ASSERT_NE(missing, 0) << "the installed faces have every character";
    const std::wstring scripts[] = {L"\x0643\x062A\x0627\x0628\x0644", L"\x05E1\x05E4\x05E8\x05D0",
                                    L"\x0915\x093E\x0930\x093F", L"\x4E00\x4E8C\x4E09\x6587", {missing}};
    for (const std::wstring& letters : scripts) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(letters[0]));
        // The page's face: one with Latin letters that lacks the script.
        const auto base = std::ranges::find_if(faces.Faces, [&](const TFaceGlyphs& face) {
            return face.Has(L'x') && std::ranges::none_of(letters, [&](wchar_t ch) { return face.Has(ch); });
        });
        ASSERT_NE(base, faces.Faces.end());
        if (letters[0] != missing && noFaceHas(letters[0])) continue;  // the machine has no face for the script
        const TGdiObject<HFONT> font = FaceFont(base->Face);
        TSelectObject selected(dc, font.Get());
        // The faces a fresh search takes, letter by letter in the order
        // they first stand in the text.
        const std::wstring text = Mixed(letters, 3000);
        std::map<wchar_t, std::wstring> searched;
        SetFallbackFaces(&faces);
        for (wchar_t ch : text)
            if (NeedsGlyph(ch) && !searched.contains(ch)) searched[ch] = FallbackFace(dc, ch);
        SetFallbackFaces(&faces);
        faces.Asked = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (const TFallbackRun& run : FallbackRuns(dc, text))
                for (size_t i = run.Start; i < run.Start + run.Length; ++i) {
                    if (!NeedsGlyph(text[i])) continue;
                    ASSERT_EQ(run.Font ? FaceOf(run.Font) : L"", searched[text[i]]) << "at " << std::dec << i;
                }
        EXPECT_LE(faces.Asked, 2 * static_cast<int>(letters.size()));
    }
}

namespace {

// Two faces as the fallback sees them, in the order they are tried: First
// has the letter X, Second has X and Y.
struct TTwoFaces : IFallbackFaces {
    std::wstring FaceWith(HDC dc, wchar_t ch) override {
        ++Asked;
        return Has(dc, kFirst, ch) ? kFirst : Has(dc, kSecond, ch) ? kSecond : L"";
    }
    bool Has(HDC, const std::wstring& face, wchar_t ch) override {
        ++Asked;
        return ch == X ? face == kFirst || face == kSecond : ch == Y && face == kSecond;
    }

    static constexpr const wchar_t* kFirst = L"First Face";
    static constexpr const wchar_t* kSecond = L"Second Face";
    wchar_t X = 0, Y = 0;
    int Asked = 0;
};
using FontFallbackTwoFaces = FallbackInTahoma<TTwoFaces>;

}  // namespace

// A letter of a block whose face changes takes the new face, as the
// search gives it: X, found in the first face, goes to the second once Y
// of its block, which only the second has, stood in the text; and the
// long text asks about each letter about once.
TEST_F(FontFallbackTwoFaces, ALetterFollowsItsBlockToAnotherFace) {
    ASSERT_EQ(lacked[0] >> 7, lacked[1] >> 7);
    faces.X = lacked[0], faces.Y = lacked[1];

    auto runs = FallbackRuns(dc, std::wstring(50, faces.X));
    ASSERT_EQ(runs.size(), 1u);
    const HFONT first = runs[0].Font;
    EXPECT_EQ(FaceOf(first), TTwoFaces::kFirst);
    std::wstring text(1, faces.Y);
    for (int i = 0; i < 1000; ++i) text += i % 3 ? faces.X : faces.Y;
    runs = FallbackRuns(dc, text);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(FaceOf(runs[0].Font), TTwoFaces::kSecond);
    EXPECT_LE(faces.Asked, 8);
}

// An invisible format character (a joiner, a direction mark, an embedding,
// an isolate, the Arabic letter mark) stays in the run of the letters
// around it and is looked for in no face: the face found for one cut the
// run there and took over the letters of its block, as the one face that
// has the Arabic letter mark, Noto Nastaliq Urdu, took over Arabic.
TEST_F(FontFallbackTwoFaces, AFormatCharacterStaysInTheRunOfTheLettersAroundIt) {
    for (const wchar_t control : {0x061C, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
                                  0x2060, 0x2066, 0x2067, 0x2068, 0x2069}) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(control));
        // The letters are in the first face; the control only in the second.
        faces.X = lacked[0], faces.Y = control;
        SetFallbackFaces(&faces);
        const auto runs = FallbackRuns(dc, std::wstring{faces.X, faces.X, control, faces.X, faces.X});
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(FaceOf(runs[0].Font), TTwoFaces::kFirst);
    }
}

namespace {

// The calls of this program that read a font's character map, counted
// while it lives.
class TCharacterMapReads {
public:
    TCharacterMapReads() : entry_(file_calls::ImportEntry("GetFontUnicodeRanges")) {
        count = 0;
        if (!entry_) return;
        original = *entry_;
        file_calls::SetEntry(entry_, reinterpret_cast<void*>(&Counting));
    }
    ~TCharacterMapReads() {
        if (entry_) file_calls::SetEntry(entry_, original);
    }
    TCharacterMapReads(const TCharacterMapReads&) = delete;
    TCharacterMapReads& operator=(const TCharacterMapReads&) = delete;
    bool Hooked() const { return entry_ != nullptr; }

    static inline int count = 0;

private:
    static DWORD WINAPI Counting(HDC dc, LPGLYPHSET set) {
        ++count;
        return reinterpret_cast<decltype(&GetFontUnicodeRanges)>(original)(dc, set);
    }
    static inline void* original = nullptr;
    void** entry_;
};

}  // namespace

// A fallback face's characters are read once for its weight and slant, not
// for each size a page uses it in: a page of many sizes made more fonts
// than the fallback keeps, and each paint made them and read their faces'
// characters again.
TEST(FontFallback, AFallbackFacesCharactersAreReadOnceForAllItsSizes) {
    TOneLetterFaces faces;
    const TReplacedFaces replaced(faces);
    auto page = Filled(kWidth, kHeight, clWhite);
    HDC dc = page->Canvas().Handle();
    std::vector<TGdiObject<HFONT>> sizes;
    for (int height = 8; height < 56; ++height)
        sizes.emplace_back(CreateFontW(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    const std::wstring lacked = [&] {
        TSelectObject selected(dc, sizes.front().Get());
        return LackedCharacters(dc);
    }();
    ASSERT_FALSE(lacked.empty()) << "the selected font has the whole private use area";
    faces.Fallback = L"Tahoma", faces.Letter = lacked[0];
    SetFallbackFaces(&faces);
    const TCharacterMapReads reads;
    ASSERT_TRUE(reads.Hooked());
    for (int pass = 0; pass < 3; ++pass)
        for (const TGdiObject<HFONT>& size : sizes) {
            TSelectObject selected(dc, size.Get());
            const auto runs = FallbackRuns(dc, std::wstring{L'a', faces.Letter, L'a'});
            ASSERT_EQ(runs.size(), 3u);
            EXPECT_NE(runs[1].Font, nullptr);
        }
    // One read is a call for the size of the map and one for the map.
    EXPECT_LE(TCharacterMapReads::count, 2);
}
