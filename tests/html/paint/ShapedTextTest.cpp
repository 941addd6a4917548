// Text measured as the system draws it: right-to-left text through the
// script services, other text by GDI alone.
#include <gtest/gtest.h>
#include <usp10.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "html/FontFallback.h"
#include "html/HtmlDevice.h"
#include "html/HtmlFonts.h"
#include "html/IndentManager.h"
#include "html/SectionText.h"
#include "html/ShapedMeasures.h"
#include "html/ShapedText.h"
#include "tests/html/FileCallLog.h"
#include "tests/html/paint/AllocationCount.h"
#include "tests/html/paint/Pixels.h"
#include "ui/GdiObject.h"

using namespace kf;
using namespace kf::test;

namespace {

// The Arabic combining marks.
std::wstring ArabicMarks() {
    std::wstring marks;
    for (auto [first, last] : {std::pair{0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC},
                               {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}})
        for (int mark = first; mark <= last; ++mark) marks += static_cast<wchar_t>(mark);
    return marks;
}

// A face with Arabic letters: the default font's, else the one the
// fallback takes for them.
std::wstring ArabicFace(HDC dc) {
    const std::wstring fallback = FallbackFace(dc, 0x0644);
    return fallback.empty() ? L"Tahoma" : fallback;
}

}  // namespace

// Lam and alef join into one glyph and a mark after them joins it too; each
// character still gets its own width, and none past the text's end.
TEST(ShapedText, LamAlefWithAMarkIsMeasuredWithinItsCharacters) {
    auto page = Filled(10, 10, clWhite);
    HDC dc = page->Canvas().Handle();
    const std::wstring face = ArabicFace(dc);
    constexpr int kGuard = -777;
    int shaped = 0;
    for (const auto& [weight, italic] : {std::pair{FW_NORMAL, 0}, {FW_BOLD, 0}, {FW_NORMAL, 1}}) {
        const TGdiObject<HFONT> font(
            CreateFontW(-20, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str()));
        TSelectObject selected(dc, font.Get());
        for (wchar_t mark : ArabicMarks()) {
            for (const std::wstring& text :
                 {std::wstring{0x0644, 0x0627, mark}, std::wstring{0x0628, 0x0644, 0x0627, mark, 0x0020, 0x0628}}) {
                SCOPED_TRACE(testing::Message() << "weight " << weight << ", italic " << italic << ", mark U+"
                                                << std::hex << static_cast<int>(mark) << ", length " << text.size());
                std::vector<int> extents(text.size() * 3, kGuard);
                const bool shapedHere = ShapedExtents(dc, text, extents.data());
                for (size_t i = text.size(); i < extents.size(); ++i) ASSERT_EQ(extents[i], kGuard) << i;
                // A style of the face without Arabic is left to GDI (and the fallback).
                if (!shapedHere) continue;
                ++shaped;
                for (size_t i = 1; i < text.size(); ++i) EXPECT_GE(extents[i], extents[i - 1]);
                EXPECT_GT(extents[text.size() - 1], 0);
                EXPECT_EQ(DrawnWidth(dc, text), extents[text.size() - 1]);
            }
        }
    }
    EXPECT_GT(shaped, 0);
}

// Right-to-left text with what a face may take apart and put together
// again (a letter that comes apart into a letter and marks, such a letter
// and mark side by side, their presentation forms) is shaped in visual
// order, other right-to-left text in logical order. Shaped so, its glyphs
// are drawn from left to right as the system's own shaping in visual order
// gives them, and each of its letters has its own width.
TEST(ShapedText, TextThatComesApartIsShapedInVisualOrderAndMeasuredInLogicalOrder) {
    const struct {
        std::wstring text;
        bool visual;
    } cases[] = {
        {L"\x0625\x0644\x0651\x0627", true},             // alef with hamza below, lam, shadda, alef
        {L"\x0623\x0635\x0644\x0627\x064B", true},      // alef with hamza above ... fathatan
        {L"\x0627\x0654\x0645\x0631", true},             // alef and the hamza mark after it
        {L"\x0622\x0645\x0646", true},                   // alef with madda
        {L"\x0644\x0641\x0626\x0629", true},             // yeh with hamza
        {L"\xFEF7 \xFE83", true},                         // presentation forms
        {L"\x05E9\x05C1 \xFB2A", true},                  // Hebrew shin with its dot, and as one letter
        {L"\xFE8D\x0655\x0644", true},                   // alef's presentation form and hamza below
        {L"\x0627\x064E\x0654", true},                   // a mark between that lets them compose
        {L"\xFC00 \xFBEB", true},                         // ligatures of yeh with hamza
        {L"\x0628\xD800\x0628", true},                   // half of a surrogate pair: not normalized
        {L"\x0627\x0610\x0654 \xFDF2", false},          // a mark that keeps them apart; Allah as one
        {L"\x0645\x0631\x062D\x0628\x0627", false},      // letters alone
        {L"\x0644\x0627\x064B \x0671\x0644\x0644\x0651\x064E\x0647\x0650", false},
        {L"\x05E9\x05C1\x05DC\x05D5\x05DD", false},
    };
    auto page = Filled(10, 10, clWhite);
    HDC dc = page->Canvas().Handle();
    const TGdiObject<HFONT> font(
        CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, ArabicFace(dc).c_str()));
    TSelectObject selected(dc, font.Get());
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        EXPECT_EQ(ShapedInVisualOrder(c.text), c.visual);
    }
    // The face's own shaping in visual order, as GDI draws a run of characters.
    const std::wstring word = cases[1].text;
    SCRIPT_ITEM items[4]{};
    int itemCount = 0;
    ASSERT_EQ(ScriptItemize(word.data(), static_cast<int>(word.size()), 3, nullptr, nullptr, items, &itemCount), S_OK);
    ASSERT_EQ(itemCount, 1);
    std::vector<WORD> glyphs(64), clusters(word.size());
    std::vector<SCRIPT_VISATTR> attributes(64);
    SCRIPT_CACHE cache = nullptr;
    int glyphCount = 0;
    ASSERT_EQ(ScriptShape(dc, &cache, word.data(), static_cast<int>(word.size()), 64, &items[0].a, glyphs.data(),
                          clusters.data(), attributes.data(), &glyphCount),
              S_OK);
    ScriptFreeCache(&cache);
    glyphs.resize(static_cast<size_t>(glyphCount));
    TShapedGlyphs shaped;
    ASSERT_TRUE(ShapedGlyphs(dc, word, true, nullptr, shaped));
    EXPECT_EQ(shaped.Glyphs, glyphs);
    std::vector<int> extents(word.size());
    ASSERT_TRUE(ShapedExtents(dc, word, extents.data()));
    // Each letter has a width; the closing mark may have none.
    for (size_t i = 1; i + 1 < word.size(); ++i) EXPECT_GT(extents[i], extents[i - 1]) << i;
    EXPECT_EQ(extents.back(), shaped.Width);
}

// A letter alone, and text of a right-to-left script the face has no
// shaping for (Syriac, Thaana, N'Ko, Samaritan, Mandaic in a face without
// them), are shaped by the viewer, the latter into the face's own glyphs
// for its characters, right to left, as GDI draws them: left to GDI, its
// shaping took them in visual order with no room before its buffer.
TEST(ShapedText, ALetterAloneAndScriptsTheFaceCannotShapeAreShapedByTheViewer) {
    auto page = Filled(10, 10, clWhite);
    HDC dc = page->Canvas().Handle();
    const TGdiObject<HFONT> font(
        CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, ArabicFace(dc).c_str()));
    TSelectObject selected(dc, font.Get());
    for (const std::wstring text : {L"\x0623", L"\x05D0"}) {
        SCOPED_TRACE(WideToUtf8(text));
        TShapedGlyphs shaped;
        EXPECT_TRUE(ShapedGlyphs(dc, text, true, nullptr, shaped));
        EXPECT_EQ(shaped.Glyphs.size(), 1u);
    }
    for (const std::wstring text : {L"\x0712\x0720\x0721\x0710", L"\x078B\x07A8\x0788\x07AC", L"\x07CA\x07DE\x07CF",
                                    L"\x0800\x0801\x0802", L"\x0840\x0841\x0842"}) {
        SCOPED_TRACE(WideToUtf8(text));
        std::vector<WORD> own(text.size());
        ASSERT_EQ(GetGlyphIndicesW(dc, text.data(), static_cast<int>(text.size()), own.data(), 0), text.size());
        TShapedGlyphs shaped;
        ASSERT_TRUE(ShapedGlyphs(dc, text, true, nullptr, shaped));
        EXPECT_EQ(shaped.Glyphs, std::vector<WORD>(own.rbegin(), own.rend()));
        std::vector<int> extents(text.size());
        EXPECT_TRUE(ShapedExtents(dc, text, extents.data()));
        EXPECT_EQ(extents.back(), shaped.Width);
    }
}

// Text without a right-to-left character is GDI's width, found without a
// buffer: measuring and painting ask for it at every line.
TEST(ShapedText, OtherTextIsMeasuredWithoutAHeapBlock) {
    auto page = Filled(10, 10, clWhite);
    HDC dc = page->Canvas().Handle();
    const std::wstring text = L"A line of Latin text, 1.5 \x00E9t\x00E9";
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size));
    allocations = 0;
    counting = true;
    const int width = DrawnWidth(dc, text);
    counting = false;
    EXPECT_EQ(width, size.cx);
    EXPECT_EQ(allocations, 0);
}

namespace {

std::wstring Repeated(std::wstring_view phrase, size_t count) {
    std::wstring text;
    for (size_t i = 0; i < count; ++i) text += phrase;
    return text;
}

}  // namespace

// A long item is shaped in bounded pieces (the system's shaping costs the
// square of its length), cut only where no letter joins the next: never
// between joining letters, between lam and alef, or before a mark.
TEST(ShapedText, LongTextIsShapedInPiecesCutWhereNoLettersJoin) {
    const struct {
        const char* name;
        std::wstring text;
    } cases[] = {
        {"one word of joining letters", std::wstring(80000, 0x0628)},
        {"words with marks", Repeated(L"\x0628\x0650\x0633\x0652\x0645\x0650 \x0644\x0627\x064B ", 3000)},
        {"letters joining only before them", Repeated(L"\x0643\x062A\x0627\x0628\x062F\x0631", 5000)},
        {"Hebrew with points", Repeated(L"\x05E9\x05C1\x05B8\x05DC\x05D5\x05B9\x05DD", 5000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<size_t> pieces = ShapingPieces(c.text);
        size_t at = 0;
        for (size_t piece : pieces) {
            ASSERT_GT(piece, 0u);
            ASSERT_LE(piece, kLongestShapingPiece);
            at += piece;
            if (at == c.text.size() || piece == kLongestShapingPiece) continue;
            const wchar_t before = c.text[at - 1], after = c.text[at];
            EXPECT_FALSE(before == 0x0628 || before == 0x0643 || before == 0x062A || before == 0x0644 ||
                         before == 0x0633 || before == 0x0645)
                << at;
            EXPECT_FALSE((after >= 0x064B && after <= 0x0652) || (after >= 0x05B0 && after <= 0x05C7)) << at;
        }
        EXPECT_EQ(at, c.text.size());
        EXPECT_GT(pieces.size(), c.text.size() / kLongestShapingPiece);
    }
    // Short text is one piece.
    EXPECT_EQ(ShapingPieces(L"\x0644\x0627\x064B"), std::vector<size_t>{3});
}

// Shaped and drawn in pieces, a long right-to-left line has the width of its
// phrases and the same pixels as the system draws it in one go.
TEST(ShapedText, ALongLineInPiecesIsMeasuredAndDrawnAsAWhole) {
    // Phrases in no repeating order, so that pieces out of place show.
    const std::wstring phrases[] = {L"\x0643\x062A\x0627\x0628 \x062C\x0645\x064A\x0644 ", L"\x0633\x0644\x0627\x0645 ",
                                    L"\x0628\x064A\x062A\x064A \x0628\x0639\x064A\x062F "};
    std::wstring line;
    for (int i = 0; i < 60; ++i) line += phrases[i * i % 7 % 3];
    ASSERT_GT(ShapingPieces(line).size(), 1u);
    auto page = Filled(3000, 30, clWhite);
    HDC dc = page->Canvas().Handle();
    TMyFont font;
    font.SetName(ArabicFace(dc));
    font.SetHeight(-12);
    TSelectObject selected(dc, font.Handle());
    std::vector<int> extents(line.size());
    if (!ShapedExtents(dc, line, extents.data())) GTEST_SKIP() << "no script services for Arabic here";
    int phrasesWidth = 0;
    for (int i = 0; i < 60; ++i) phrasesWidth += DrawnWidth(dc, phrases[i * i % 7 % 3]);
    EXPECT_EQ(DrawnWidth(dc, line), phrasesWidth);
    ASSERT_LT(DrawnWidth(dc, line), 2900);

    auto whole = Filled(3000, 30, clWhite);
    {
        TSelectObject wholeFont(whole->Canvas().Handle(), font.Handle());
        SetBkMode(whole->Canvas().Handle(), TRANSPARENT);
        SetTextAlign(whole->Canvas().Handle(), TA_LEFT | TA_BASELINE);
        TEXTMETRICW tm{};
        GetTextMetricsW(whole->Canvas().Handle(), &tm);
        ExtTextOutW(whole->Canvas().Handle(), 10, 4 + tm.tmAscent, ETO_RTLREADING, nullptr, line.data(),
                    static_cast<UINT>(line.size()), nullptr);
    }
    {
        ThtGdiDevice device(page->Canvas());
        device.SelectFont(font);
        device.DrawRuns(10, 4, line, 0, nullptr, {});
    }
    // The system's own drawing may stand a few pixels aside of the shaped
    // widths; the pieces show the same glyphs in the same order.
    GdiFlush();
    int best = 30 * 3000;
    for (int shift = -8; shift <= 8; ++shift) {
        int differing = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 8; x < 2992; ++x) differing += PixelRgb(*page, x, y) != PixelRgb(*whole, x + shift, y);
        best = std::min(best, differing);
    }
    EXPECT_EQ(best, 0);
}

// A right-to-left section measured once for its font gives each part of it
// the width the system gives that part alone: whole words, parts cut
// within words, single letters and marks.
TEST(ShapedText, PartsOfAShapedRunHaveTheirWidthsAlone) {
    const std::wstring phrases[] = {L"\x0643\x062A\x0627\x0628 \x062C\x0645\x064A\x0644 ",
                                    L"\x0628\x0650\x0633\x0652\x0645\x0650 \x0644\x0627\x064B ",
                                    L"\x05E9\x05C1\x05B8\x05DC\x05D5\x05B9\x05DD 12 ", L"\x0628\x064A\x062A\x064A "};
    std::wstring text;
    for (int i = 0; i < 40; ++i) text += phrases[i * i % 7 % 4];
    auto page = Filled(10, 10, clWhite);
    TMyFont font;
    font.SetName(ArabicFace(page->Canvas().Handle()));
    font.SetHeight(-14);
    ThtGdiDevice device(page->Canvas());
    TSectionText s;
    s.ChangeFont(&font);
    s.Append(text, 0);
    s.FinishText(static_cast<int>(text.size()));
    device.SelectFont(font);
    const int n = static_cast<int>(text.size());
    for (int start = 0; start < n; start += 5)
        for (int end : {start + 1, start + 2, start + 9, start + 31, n}) {
            if (end > n) continue;
            SCOPED_TRACE(testing::Message() << start << " to " << end);
            EXPECT_EQ(s.PieceWidth(device, start, end), device.TextWidth(std::wstring_view(s.Text).substr(start, end - start)));
        }
}

// The measures kept of a long shaped text are those of the text, the font
// and the character spacing they were taken in: the same text in another
// size or spacing, and another text of its length, are measured anew.
TEST(ShapedText, KeptMeasuresFollowTheTextTheFontAndTheSpacing) {
    const std::wstring phrases[] = {L"\x0643\x062A\x0627\x0628 \x062C\x0645\x064A\x0644 ", L"\x0633\x0644\x0627\x0645 ",
                                    L"\x0628\x064A\x062A\x064A \x0628\x0639\x064A\x062F "};
    std::wstring text;
    for (int i = 0; i < 60; ++i) text += phrases[i * i % 7 % 3];
    std::wstring other = text;
    other.replace(0, 4, L"\x0645\x0645\x0645\x0645");
    auto page = Filled(10, 10, clWhite);
    HDC dc = page->Canvas().Handle();
    const std::wstring face = ArabicFace(dc);
    std::vector<int> widths;
    for (int height : {-14, -20, -14}) {
        const TGdiObject<HFONT> font(
            CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str()));
        TSelectObject selected(dc, font.Get());
        for (int spacing : {0, 2}) {
            SetTextCharacterExtra(dc, spacing);
            for (const std::wstring* t : {&text, &other, &text}) {
                SCOPED_TRACE(testing::Message() << "height " << height << ", spacing " << spacing);
                std::vector<int> fresh(t->size()), kept(t->size());
                if (!ShapedExtents(dc, *t, fresh.data())) GTEST_SKIP() << "no script services for Arabic here";
                ASSERT_TRUE(KeptShapedExtents(dc, *t, kept.data()));
                EXPECT_EQ(kept, fresh);
                EXPECT_EQ(KeptDrawnWidth(dc, *t), fresh.back());
                widths.push_back(fresh.back());
            }
        }
    }
    SetTextCharacterExtra(dc, 0);
    // Each change of text, size and spacing changes the widths.
    EXPECT_NE(widths[0], widths[1]);
    EXPECT_NE(widths[0], widths[3]);
    EXPECT_NE(widths[0], widths[6]);
}

namespace {

// The screen's device as a printer's: it keeps no measures, so each line
// is fitted on its own.
class TUnkeptDevice : public ThtGdiDevice {
public:
    using ThtGdiDevice::ThtGdiDevice;
    int MeasureKey() override { return 0; }
};

// Lines as (start, characters, indent), and the widest.
std::vector<int> ArrangedLines(TSectionText& s, IHtmlDevice& device, int width) {
    const int owner = 1;
    TIndentManager indent;
    indent.Init(0, width);
    indent.CurrentOwner = &owner;
    int maxWidth = 0, caret = 0;
    s.Arrange(device, 0, 0, width, indent, maxWidth, caret);
    std::vector<int> lines{s.TextWidth};
    for (const LineRec& line : s.Lines) lines.insert(lines.end(), {line.Start, line.CharCount, line.Indent});
    return lines;
}

}  // namespace

// A right-to-left paragraph fitted from its run's measure breaks into the
// lines, of the widths, that fitting each line on its own gives: words
// with marks, lam-alef, Hebrew with points and digits, right-aligned.
TEST(ShapedText, LinesFittedFromARunsMeasureAreThoseFittedAlone) {
    const std::wstring phrases[] = {L"\x0643\x062A\x0627\x0628 \x062C\x0645\x064A\x0644 ",
                                    L"\x0628\x0650\x0633\x0652\x0645\x0650 \x0644\x0627\x064B ",
                                    L"\x05E9\x05C1\x05B8\x05DC\x05D5\x05B9\x05DD 12 ", L"\x0628\x064A\x062A\x064A "};
    std::wstring text;
    for (int i = 0; i < 120; ++i) text += phrases[i * i % 7 % 4];
    auto page = Filled(10, 10, clWhite);
    TMyFont font;
    font.SetName(ArabicFace(page->Canvas().Handle()));
    font.SetHeight(-14);
    TSectionText s;
    s.ChangeFont(&font);
    s.Append(text, 0);
    s.FinishText(static_cast<int>(text.size()));
    s.TextAlign = TTextAlign::Right;
    for (int width : {97, 160, 333}) {
        SCOPED_TRACE(width);
        TUnkeptDevice alone(page->Canvas());
        const std::vector<int> expected = ArrangedLines(s, alone, width);
        ThtGdiDevice device(page->Canvas());
        EXPECT_EQ(ArrangedLines(s, device, width), expected);
        EXPECT_GT(expected.size(), 3u * 20);
    }
}

// A paint shapes only the pieces of a line that show: the rest of a long
// right-to-left run beyond the view's right is not measured, whether the
// run is the line's last or a Latin word follows it, so that drawing the
// start of a line of 40,000 letters costs what drawing one of 4,000 does.
TEST(ShapedText, APaintShapesOnlyWhatShows) {
    auto page = Filled(200, 30, clWhite);
    TMyFont font;
    font.SetName(ArabicFace(page->Canvas().Handle()));
    font.SetHeight(-12);
    ThtGdiDevice device(page->Canvas());
    device.SelectFont(font);
    const auto allocations = [&](const std::wstring& line) {
        device.DrawRuns(0, 4, line, 0, nullptr, {});  // the fonts and faces found once
        ::allocations = 0;
        counting = true;
        device.DrawRuns(0, 4, line, 0, nullptr, {});
        counting = false;
        return ::allocations.load();
    };
    // Hebrew words, the first Count characters of them without a space at their end.
    const auto hebrew = [](size_t count) {
        std::wstring words;
        for (int i = 0; words.size() < count; ++i) words += i % 3 ? L"\x05E1\x05E4\x05E8 " : L"\x05E9\x05DC\x05D5\x05DD ";
        words.resize(count);
        while (words.back() == L' ') words.pop_back();
        return words;
    };
    for (const std::wstring& after : {std::wstring(), std::wstring(L" book")}) {
        SCOPED_TRACE(after.empty() ? "the line's last run" : "a Latin word after it");
        const int shorter = allocations(hebrew(4000) + after);
        EXPECT_LT(allocations(hebrew(40000) + after), shorter + 20);
    }
}

namespace {

// The script services' shapings that start a new cache of a font, for which
// the services read the font's tables. The viewer binds the services by
// name at their first use: the program's GetProcAddress is pointed, before
// any test runs, at one that hands out a counting ScriptShape.
namespace shapings {

int newCaches = 0;
decltype(&ScriptShape) shape = nullptr;
decltype(&GetProcAddress) getProcAddress = nullptr;

HRESULT WINAPI CountingShape(HDC dc, SCRIPT_CACHE* cache, const WCHAR* chars, int count, int room,
                             SCRIPT_ANALYSIS* analysis, WORD* glyphs, WORD* clusters, SCRIPT_VISATTR* attributes,
                             int* glyphCount) {
    if (!*cache) ++newCaches;
    return shape(dc, cache, chars, count, room, analysis, glyphs, clusters, attributes, glyphCount);
}

FARPROC WINAPI Binding(HMODULE module, LPCSTR name) {
    const FARPROC found = getProcAddress(module, name);
    if (!found || reinterpret_cast<ULONG_PTR>(name) >> 16 == 0 || std::string_view(name) != "ScriptShape") return found;
    shape = reinterpret_cast<decltype(&ScriptShape)>(reinterpret_cast<void*>(found));
    return reinterpret_cast<FARPROC>(&CountingShape);
}

const bool counted = [] {
    void** entry = file_calls::ImportEntry("GetProcAddress");
    if (!entry) return false;
    getProcAddress = reinterpret_cast<decltype(&GetProcAddress)>(*entry);
    file_calls::SetEntry(entry, reinterpret_cast<void*>(&Binding));
    return true;
}();

}  // namespace shapings

}  // namespace

// A font's tables are read for shaping once, not again at each text shaped
// in it: a page paints its right-to-left text in many short pieces, and
// under Wine a face with large tables (Noto Nastaliq Urdu) took about a
// millisecond a word to read them.
TEST(ShapedText, AFontStartsOneShapingCacheForAllItsTexts) {
    ASSERT_TRUE(shapings::counted);
    auto page = Filled(200, 50, clWhite);
    HDC dc = page->Canvas().Handle();
    const std::wstring words[] = {L"\x0643\x062A\x0627\x0628", L"\x0633\x0644\x0627\x0645",
                                  L"\x0645\x0631\x062D\x0628\x0627", L"\x05E1\x05E4\x05E8"};
    std::vector<TGdiObject<HFONT>> fonts;
    for (int height : {-16, -21})
        fonts.emplace_back(CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    shapings::newCaches = 0;
    int extents[8]{};
    for (int pass = 0; pass < 3; ++pass)
        for (const TGdiObject<HFONT>& font : fonts) {
            TSelectObject selected(dc, font.Get());
            for (const std::wstring& word : words) ShapedExtents(dc, word, extents);
        }
    ASSERT_NE(shapings::shape, nullptr) << "the viewer shaped nothing";
    EXPECT_LE(shapings::newCaches, 2);
}
