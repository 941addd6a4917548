// Text sections with the fake font (10 pixels a character, 20 high):
// white space, line breaking, floats and images, widths, and the caret,
// hit-test, search and copy answers over the lines.
#include <gtest/gtest.h>

#include "html/IndentManager.h"
#include "html/SectionText.h"
#include "tests/html/FakeDevice.h"

using namespace kf;
using namespace kf::test;

namespace {

const int kCellOwner = 1;

struct TLaidOut {
    TFakeDevice device;
    std::unique_ptr<TMyFont> font = FakeFont(20);
    TSectionText s;
    TIndentManager indent;
    int maxWidth = 0, height = 0;

    // Text with "|" for a soft hyphen, "~" a no-break space, "^" a line
    // break and "#" a 30 x 40 inline image.
    explicit TLaidOut(std::wstring_view text, bool noBreak = false, bool pre = false) {
        s.Preformatted = pre;
        s.ChangeFont(font.get());
        int pos = 0;
        for (wchar_t ch : text) {
            if (ch == L'#') s.AddObject({0, false, 30, 40}, pos++);
            else {
                const wchar_t c = ch == L'|' ? kSoftHyphen : ch == L'~' ? kNoBreakSpace : ch == L'^' ? kLineBreakMarker : ch;
                s.Append(std::wstring_view(&c, 1), pos++, noBreak);
            }
        }
        s.FinishText(pos);
    }
    void Arrange(int width) {
        indent.Init(0, width);
        indent.CurrentOwner = &kCellOwner;
        indent.PushLeftEdge(0, 0);
        indent.PushRightEdge(width, 0);
        int caret = 0;
        height = s.Arrange(device, 0, 0, width, indent, maxWidth, caret);
    }
    // The lines' characters joined by "|", markers shown as in the input.
    std::wstring Lines() const {
        std::wstring out;
        for (const LineRec& line : s.Lines) {
            if (!out.empty()) out += L'|';
            for (wchar_t ch : s.Text.substr(line.Start, line.CharCount))
                out += ch == kImageMarker ? L'#' : ch == kLineBreakMarker ? L'^' : ch == kNoBreakSpace ? L'~' : ch;
            if (line.CharCount == 0) out += L"<" + std::to_wstring(line.TextHeight) + L">";
        }
        return out;
    }
};

TEST(SectionText, FinishingCollapsesWhiteSpace) {
    const struct {
        const wchar_t *in, *text;
        bool noBreak;
    } cases[] = {
        {L"  aa  bb ", L"aa bb ", false},
        {L"a^", L"a ", false},                 // a trailing break goes
        {L"^", L"\b", false},                  // a lone break stays, without end space
        {L"aa ^ bb", L"aa\bbb ", false},       // no spaces around a break
        {L"ab|cd", L"abcd ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TLaidOut(c.in, c.noBreak).s.Text, c.text) << c.in;

    TLaidOut soft(L"ab|cd");
    EXPECT_EQ(soft.s.BreakClasses, "ysyyy");
    // Of two spaces the first stays, of two no-break ones the second.
    EXPECT_EQ(TLaidOut(L"a  b").s.CaretToSource(1), 1);
    EXPECT_EQ(TLaidOut(L"a  b", true).s.CaretToSource(1), 2);
}

// A tag between two spaces leaves a space on each side of it: the first
// stays, and the font runs, objects and source positions stay with the
// characters they had; of runs that come to start together the later one's
// font stays. A floated image takes no space after it.
TEST(SectionText, CollapsingKeepsFontsObjectsAndSourcesWithTheirCharacters) {
    const std::unique_ptr<TMyFont> a = FakeFont(20), b = FakeFont(20), c = FakeFont(20);
    TSectionText s;
    int pos = 0;
    const auto add = [&](const TMyFont& font, std::wstring_view text) {
        s.ChangeFont(&font);
        for (wchar_t ch : text)
            if (ch == L'#') s.AddObject({0, false, 30, 40, 0, 0, kAlignLeft}, pos++);
            else s.Append(std::wstring_view(&ch, 1), pos++);
    };
    add(*a, L" ");
    add(*b, L" x ");
    add(*c, L" ");
    add(*a, L" y #  ");
    add(*b, L"z");
    s.FinishText(pos);

    EXPECT_EQ(s.Text, std::wstring(L"x y ") + kImageMarker + L"z ");
    std::vector<std::pair<int, const TMyFont*>> fonts;
    for (const ThtFontRun& run : s.Fonts) fonts.emplace_back(run.Start, run.Font);
    EXPECT_EQ(fonts, (std::vector<std::pair<int, const TMyFont*>>{{0, b.get()}, {2, a.get()}, {5, b.get()}}));
    ASSERT_EQ(s.Objects.size(), 1u);
    EXPECT_EQ(s.Objects[0].Index, 4);
    std::vector<int> sources;
    for (int i = 0; i < static_cast<int>(s.Text.size()); ++i) sources.push_back(s.CaretToSource(i));
    EXPECT_EQ(sources, (std::vector<int>{2, 3, 6, 7, 8, 11, 12}));
}

// A character takes the font of the last run that starts at or before it,
// and is measured in it; a font changed where no text came since replaces
// the run that starts there instead of adding an empty one.
TEST(SectionText, FontRunsByPosition) {
    const std::unique_ptr<TMyFont> narrow = FakeFont(20), wide = FakeFont(40), unused = FakeFont(60);
    TSectionText s;
    s.ChangeFont(narrow.get());
    s.Append(L"ab", 0);
    s.ChangeFont(unused.get());
    s.ChangeFont(wide.get());
    s.Append(L"cd", 2);
    s.ChangeFont(narrow.get());
    s.Append(L"e", 4);
    s.FinishText(5);
    ASSERT_EQ(s.Fonts.size(), 3u);
    const TMyFont* expected[] = {narrow.get(), narrow.get(), wide.get(), wide.get(), narrow.get(), narrow.get()};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.FontAt(i), expected[i]) << i;
    TFakeDevice device;
    EXPECT_EQ(s.MeasureRun(device, 0, 5, false), 10 + 10 + 20 + 20 + 10);
    EXPECT_EQ(s.MeasureRun(device, 1, 2, false), 10 + 20);
}

TEST(SectionText, LineBreaking) {
    const struct {
        const wchar_t* in;
        int width;
        const wchar_t* lines;
        int maxWidth;
    } cases[] = {
        {L"aaa bbb ccc", 75, L"aaa bbb |ccc ", 75},
        {L"aaaa|bbbb cc", 65, L"aaaa|bbbb |cc ", 65},           // the soft hyphen ends the line
        {L"aaaaaaaaaa bb", 50, L"aaaaaaaaaa |bb ", 100},        // a long word overflows and widens
        {L"aa~bb cc", 55, L"aa~bb |cc ", 55},
        {L"aa~bb cc", 35, L"aa~bb |cc ", 50},                   // no break at a no-break space
        {L"aa^bb", 200, L"aa^|bb ", 200},
        {L"aa-bb", 35, L"aa-|bb ", 35},                         // after a hyphen
        {L"aa#bb", 60, L"aa#|bb ", 60},                         // an image is a box of its own
        {L"^", 200, L"^", 200},
    };
    for (const auto& c : cases) {
        TLaidOut t(c.in);
        t.Arrange(c.width);
        EXPECT_EQ(t.Lines(), c.lines) << c.in;
        EXPECT_EQ(t.maxWidth, c.maxWidth) << c.in;
    }
}

// Each line hands the device about what fits it, not the rest of the
// paragraph, whether the font's average width guesses the line well, not
// at all, or too short (several pieces a line); the lines stay the same.
TEST(SectionText, ALongParagraphIsMeasuredAboutOnce) {
    std::wstring words;
    for (int i = 0; i < 400; ++i) words += L"word ";
    for (int average : {10, 0, 40}) {
        TLaidOut t(words);
        t.font->AveCharWidth = average;
        t.Arrange(1000);
        ASSERT_EQ(t.s.Lines.size(), 20u) << average;
        for (const LineRec& line : t.s.Lines) EXPECT_EQ(line.CharCount, 100) << average;
        EXPECT_LT(t.device.FittedCharacters, 3 * static_cast<long long>(words.size())) << average;
    }
}

TEST(SectionText, SoftHyphenLinesCountTheHyphenAndBreakWordCutsLongWords) {
    TLaidOut soft(L"aaaa|bbbb cc");
    soft.Arrange(65);
    EXPECT_TRUE(soft.s.Lines[0].EndsWithHyphen);
    EXPECT_EQ(soft.s.TextWidth, 50);  // "aaaa" and its hyphen

    TLaidOut word(L"aaaaaaaaaa bb");
    word.s.BreakWord = true;
    word.Arrange(50);
    EXPECT_EQ(word.Lines(), L"aaaaa|aaaaa |bb ");
    EXPECT_EQ(word.maxWidth, 50);
}

TEST(SectionText, HeightsAlignmentAndJustification) {
    TLaidOut one(L"^");
    one.Arrange(100);
    EXPECT_EQ(one.height, 20);  // a lone break is one line of its font

    TLaidOut image(L"aa#bb");
    image.Arrange(60);
    EXPECT_EQ(image.s.Lines[0].SpaceBefore, 25);  // 40 high on the baseline of 20 with descent 5
    EXPECT_EQ(image.height, 45 + 20);
    EXPECT_EQ(image.s.Objects[0].Y, 0);

    TLaidOut tall(L"aa bb");
    tall.s.LineHeight = 31;
    tall.Arrange(100);
    EXPECT_EQ(tall.s.Lines[0].SpaceBefore, 5);
    EXPECT_EQ(tall.s.Lines[0].SpaceAfter, 6);

    const struct {
        TTextAlign align;
        int indent;
    } aligns[] = {{TTextAlign::Left, 0}, {TTextAlign::Center, 40}, {TTextAlign::Right, 80}};
    for (const auto& a : aligns) {
        TLaidOut t(L"aa");
        t.s.TextAlign = a.align;
        t.Arrange(100);
        EXPECT_EQ(t.s.Lines[0].Indent, a.indent);
    }

    TLaidOut justified(L"aa bb cc dd");
    justified.s.TextAlign = TTextAlign::Justify;
    justified.Arrange(55);
    EXPECT_EQ(justified.Lines(), L"aa bb |cc dd ");
    EXPECT_EQ(justified.s.Lines[0].SpaceCount, 1);
    EXPECT_EQ(justified.s.Lines[0].ExtraSpace, 5);
    EXPECT_EQ(justified.s.Lines[1].SpaceCount, 0);  // not the last line
}

TEST(SectionText, FloatsNarrowTheLinesAndClearingMovesBelowThem) {
    TLaidOut t(L"#aaaa bbbb");
    t.s.Objects[0].Align = kAlignLeft;
    t.Arrange(100);
    EXPECT_EQ(t.Lines(), L"#aaaa |bbbb ");
    EXPECT_EQ(t.s.Lines[0].Indent, 30);
    EXPECT_EQ(t.s.Lines[1].Indent, 30);
    EXPECT_EQ(t.s.Objects[0].X, 0);
    EXPECT_EQ(t.indent.FloatsBottom(), 40);

    // A long word waits below the float where the line is wide enough.
    TLaidOut wait(L"#aaaaaaaa");
    wait.s.Objects[0].Align = kAlignRight;
    wait.Arrange(100);
    EXPECT_EQ(wait.Lines(), L"#|<40>|aaaaaaaa ");
    EXPECT_EQ(wait.s.Objects[0].X, 70);

    TLaidOut cleared(L"aa");
    cleared.s.ClearFloats = TClearFloats::Both;
    cleared.indent.Init(0, 100);
    cleared.indent.AddLeftFloat(0, 40, 50);
    int caret = 0;
    cleared.height = cleared.s.Arrange(cleared.device, 0, 0, 100, cleared.indent, cleared.maxWidth, caret);
    EXPECT_EQ(cleared.Lines(), L"<40>|aa ");
    EXPECT_EQ(cleared.height, 60);
}

TEST(SectionText, PreformattedLinesNeverWrap) {
    TLaidOut t(L"aaaa  bbbb", false, true);
    EXPECT_EQ(t.s.Text, L"aaaa  bbbb ");
    t.Arrange(50);
    EXPECT_EQ(t.Lines(), L"aaaa  bbbb ");
    EXPECT_EQ(t.maxWidth, 100);
    int min = 0, max = 0;
    t.s.MeasureWidths(t.device, min, max);
    EXPECT_EQ(min, 100);

    TLaidOut wide(std::wstring(700, L'x'), false, true);
    wide.s.MeasureWidths(wide.device, min, max);
    EXPECT_EQ(max, 7000);
    EXPECT_EQ(min, 6000);

    TLaidOut empty(L"", false, true);
    empty.Arrange(50);
    EXPECT_EQ(empty.height, 20);  // an empty source line keeps its height
}

TEST(SectionText, MinimumAndMaximumWidths) {
    TLaidOut t(L"aaa bbbbb-cc|dd");
    int min = 0, max = 0;
    t.s.MeasureWidths(t.device, min, max);
    EXPECT_EQ(min, 60);  // "bbbbb-"
    EXPECT_EQ(max, 140);

    TLaidOut hyphen(L"aaaaa|bbb");
    hyphen.s.MeasureWidths(hyphen.device, min, max);
    EXPECT_EQ(min, 60);  // "aaaaa" and the hyphen it shows

    TLaidOut word(L"aaa bbbbb");
    word.s.BreakWord = true;
    word.s.MeasureWidths(word.device, min, max);
    EXPECT_EQ(min, 10);

    TLaidOut indent(L"aaa");
    indent.s.FirstLineIndent = 15;
    indent.s.MeasureWidths(indent.device, min, max);
    EXPECT_EQ(min, 45);
    EXPECT_EQ(max, 45);
}

TEST(SectionText, CaretsPointsAndSource) {
    TLaidOut t(L"aaa  bbb ccc");  // "aaa bbb ccc ": the source's second space collapsed
    t.Arrange(75);
    ASSERT_EQ(t.Lines(), L"aaa bbb |ccc ");
    int x = 0, y = 0;
    EXPECT_TRUE(t.s.CaretToPoint(t.device, 9, x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_FALSE(t.s.CaretToPoint(t.device, 12, x, y));

    const struct {
        int x, y, caret;
        bool inText;
    } hits[] = {
        {14, 5, 1, true},   // the left half of the second character
        {16, 5, 2, true},   // its right half: after it
        {-10, 5, 0, false}, // ten pixels left of the line
        {-11, 5, -1, false},
        {35, 25, 11, true},
        {500, 5, -1, false},
    };
    for (const auto& h : hits) {
        int xr = 0, yr = 0, height = 0;
        bool inText = false;
        EXPECT_EQ(t.s.PointToCaret(t.device, h.x, h.y, xr, yr, height, inText), h.caret) << h.x << "," << h.y;
        if (h.caret >= 0) {
            EXPECT_EQ(inText, h.inText) << h.x << "," << h.y;
        }
    }

    EXPECT_EQ(t.s.CaretToSource(5), 6);  // "b" came after the collapsed space
    EXPECT_EQ(t.s.SourceToCaret(4), 4);  // the collapsed space: the character after it
    EXPECT_EQ(t.s.SourceToCaret(6), 5);
}

// The pointer moves over a preformatted line of any length: its hit test
// measures the line's characters a bounded number of times, not once per
// character left of the pointer.
// Hebrew with a number in it stands right to left on a left-to-right line,
// the number left to right within it: each caret place stands where the
// letters show, and a point finds the place nearest it.
TEST(SectionText, RightToLeftCaretPlacesStandWhereTheLettersShow) {
    TLaidOut t(L"ab \x05D0\x05D1\x05D2 12 \x05D3\x05D4 cd", false, true);
    t.Arrange(1000);
    ASSERT_EQ(t.s.Lines.size(), 1u);
    // Shown as "ab" and "cd" around the stretch [30, 120): the second word
    // at its left, the number at 60 to 80, the first word at its right.
    const int shown[] = {0, 10, 20, 120, 110, 100, 90, 60, 70, 60, 50, 40, 30, 130, 140};
    for (int caret = 0; caret < 15; ++caret) {
        int x = 0, y = 0;
        ASSERT_TRUE(t.s.CaretToPoint(t.device, caret, x, y));
        EXPECT_EQ(x, shown[caret]) << caret;
    }
    const struct {
        int x, caret;
    } hits[] = {{121, 3}, {106, 4}, {96, 5}, {72, 8}, {44, 11}, {31, 12}, {133, 13}, {8, 1}};
    for (const auto& hit : hits) {
        int xr = 0, yr = 0, height = 0;
        bool inText = false;
        EXPECT_EQ(t.s.PointToCaret(t.device, hit.x, 5, xr, yr, height, inText), hit.caret) << hit.x;
        EXPECT_EQ(xr, shown[hit.caret]) << hit.x;
    }
}

// Without a number the point is looked for from the stretch's left side.
TEST(SectionText, APointInRightToLeftTextFindsThePlaceNearest) {
    TLaidOut t(L"ab \x05D0\x05D1\x05D2 \x05D3\x05D4 cd", false, true);
    t.Arrange(1000);
    ASSERT_EQ(t.s.Lines.size(), 1u);
    const int shown[] = {0, 10, 20, 90, 80, 70, 60, 50, 40, 30, 100, 110};
    const struct {
        int x, caret;
    } hits[] = {{91, 3}, {76, 4}, {56, 6}, {44, 8}, {33, 9}, {104, 10}, {12, 1}};
    for (const auto& hit : hits) {
        int xr = 0, yr = 0, height = 0;
        bool inText = false;
        EXPECT_EQ(t.s.PointToCaret(t.device, hit.x, 5, xr, yr, height, inText), hit.caret) << hit.x;
        EXPECT_EQ(xr, shown[hit.caret]) << hit.x;
    }
}

TEST(SectionText, PointToCaretMeasuresALongLineOnce) {
    const int n = 4000;
    TLaidOut t(std::wstring(n, L'a'), false, true);
    t.Arrange(100);
    ASSERT_EQ(t.s.Lines.size(), 1u);
    t.device.MeasuredCharacters = 0;
    int xr = 0, yr = 0, height = 0;
    bool inText = false;
    EXPECT_EQ(t.s.PointToCaret(t.device, 10 * (n - 100) + 6, 5, xr, yr, height, inText), n - 99);
    EXPECT_EQ(xr, 10 * (n - 99));
    EXPECT_LT(t.device.MeasuredCharacters, 3 * n);
}

TEST(SectionText, SearchAndCopy) {
    TLaidOut t(L"Read the Licence^then agree");
    t.s.FirstCaret = 100;
    EXPECT_EQ(t.s.FindForward(0, L"licence", false), 109);
    EXPECT_EQ(t.s.FindForward(0, L"licence", true), -1);
    EXPECT_EQ(t.s.FindForward(110, L"licence", false), -1);
    EXPECT_EQ(t.s.FindBackward(130, L"the", false), 117);
    EXPECT_EQ(t.s.FindBackward(119, L"the", false), 105);  // "th" of "then" is not a match

    t.Arrange(1000);
    t.s.FirstCaret = 0;
    std::vector<wchar_t> buffer(64);
    SelTextBuf whole(buffer.data(), 64);
    t.s.CopySelection(0, 100, whole);
    whole.Terminate();
    EXPECT_EQ(std::wstring(buffer.data()), L"Read the Licence\r\nthen agree\r\n");
    SelTextBuf part(buffer.data(), 64);
    t.s.CopySelection(5, 8, part);
    part.Terminate();
    EXPECT_EQ(std::wstring(buffer.data()), L"the");
}

}  // namespace

namespace {

// The fake font on a device that keeps the extents of what it fits, as the
// screen's does.
class TKeepingDevice : public TFakeDevice {
public:
    int FitText(std::wstring_view text, int maxExtent, SIZE& size) override {
        const int fit = TFakeDevice::FitText(text, maxExtent, size);
        extents_.clear();
        int sum = 0;
        for (int i = 0; i < fit; ++i) extents_.push_back(sum += TextWidthOf(text[i]));
        return fit;
    }
    std::span<const int> FittedExtents() const override { return extents_; }
    int MeasureKey() override { return 1; }
    int TextWidthOf(wchar_t ch) const { return ch >= 0x3000 ? 2 * CharWidth() : CharWidth(); }

private:
    std::vector<int> extents_;
};

}  // namespace

namespace {

// A preformatted line of about 4,000 Arabic letters in words, arranged on
// a device that keeps its measures; the device's counts start after that.
struct TLongArabicLine {
    TKeepingDevice device;
    std::unique_ptr<TMyFont> font = FakeFont(20);
    TSectionText s;
    int n = 0;

    TLongArabicLine() {
        const std::wstring words[] = {L"\x0643\x062A\x0627\x0628 ", L"\x0633\x0644\x0627\x0645 ",
                                      L"\x0628\x064A\x062A "};
        std::wstring text;
        for (int i = 0; text.size() < 4000; ++i) text += words[i * i % 7 % 3];
        n = static_cast<int>(text.size());
        s.Preformatted = true;
        s.ChangeFont(font.get());
        s.Append(text, 0);
        s.FinishText(n);
        TIndentManager indent;
        indent.Init(0, 100);
        indent.CurrentOwner = &kCellOwner;
        int maxWidth = 0, caret = 0;
        s.Arrange(device, 0, 0, 100, indent, maxWidth, caret);
        device.MeasuredCharacters = device.FittedCharacters = 0;
    }
};

}  // namespace

// A long right-to-left line is measured once for its font: the caret's
// places along it and the parts a selection cuts it into come from that
// measure, where each of them measured the text from its own start again,
// in the widths the device gives those parts alone; a change of font or
// of text is measured anew.
TEST(SectionText, ARightToLeftLineIsMeasuredOnceForItsFont) {
    TLongArabicLine line;
    auto& [device, font, s, n] = line;
    ASSERT_EQ(s.Lines.size(), 1u);
    // The caret's places run right to left from the right end of the text
    // before its last space, which ends the line at the line's own level.
    for (int c = 0; c < n; c += 7) {
        int x = 0, y = 0;
        ASSERT_TRUE(s.CaretToPoint(device, c, x, y));
        EXPECT_EQ(x, 10 * (n - 1 - c)) << c;
    }
    // A selection dragged over the line: before, in and after it, from
    // word starts and from within words.
    for (int end = 1; end < n; end += 13) {
        const int start = end / 3;
        EXPECT_EQ(s.PieceWidth(device, 0, start) + s.PieceWidth(device, start, end) + s.PieceWidth(device, end, n),
                  10 * n)
            << end;
    }
    EXPECT_LT(device.MeasuredCharacters + device.FittedCharacters, 3 * n);

    font->SetHeight(40);
    device.SelectFont(*font);
    EXPECT_EQ(s.PieceWidth(device, 0, n), 20 * n);
    s.Append(L"\x3042\x0627", n + 1);
    s.FinishText(n + 3);
    EXPECT_EQ(s.PieceWidth(device, n - 1, n + 3), 20 + 40 + 20 + 20);
}

namespace {

// The keeping device's font on a device that keeps no measures, as a
// printer's does: each line is fitted on it alone.
class TUnkeptDevice : public TKeepingDevice {
public:
    int MeasureKey() override { return 0; }
};

struct TArrangedLine {
    int Start, Count, Indent;
    bool operator==(const TArrangedLine&) const = default;
};

std::vector<TArrangedLine> ArrangedLines(TSectionText& s, IHtmlDevice& device, int width) {
    TIndentManager indent;
    indent.Init(0, width);
    indent.CurrentOwner = &kCellOwner;
    int maxWidth = 0, caret = 0;
    s.Arrange(device, 0, 0, width, indent, maxWidth, caret);
    std::vector<TArrangedLine> lines;
    for (const LineRec& line : s.Lines) lines.push_back({line.Start, line.CharCount, line.Indent});
    return lines;
}

}  // namespace

// A right-to-left paragraph's lines are fitted from its font run's
// measure: arranged at three widths, as a table and a viewer with and
// without a scroll bar arrange it, its text is measured about once, where
// every line of every arrangement measured its text again; and the lines
// break and stand where fitting each on its own puts them.
TEST(SectionText, ARightToLeftParagraphIsFittedFromItsRunsMeasure) {
    const std::wstring words[] = {L"\x0643\x062A\x0627\x0628 ", L"\x0633\x0644\x0627\x0645\x064C ",
                                  L"\x0628\x064A\x062A ", L"\x0645 "};
    std::wstring text;
    for (int i = 0; text.size() < 4000; ++i) text += words[i * i % 7 % 4];
    const int n = static_cast<int>(text.size());
    auto font = FakeFont(20);
    TSectionText s;
    s.ChangeFont(font.get());
    s.Append(text, 0);
    s.FinishText(n);
    s.TextAlign = TTextAlign::Right;
    const int widths[] = {203, 198, 161};
    TUnkeptDevice unkept;
    std::vector<std::vector<TArrangedLine>> alone;
    for (int width : widths) alone.push_back(ArrangedLines(s, unkept, width));
    TKeepingDevice device;
    for (size_t i = 0; i < std::size(widths); ++i) {
        SCOPED_TRACE(widths[i]);
        EXPECT_GT(alone[i].size(), 150u);
        EXPECT_EQ(ArrangedLines(s, device, widths[i]), alone[i]);
    }
    EXPECT_LT(device.FittedCharacters + device.MeasuredCharacters, 2 * n);
}

// A drag over a long right-to-left line asks for the caret's place under
// the pointer at every mouse move: the hit test takes the places from the
// line's measure, where it measured the letters one by one, each alone (a
// shaping each under Wine), at every move.
TEST(SectionText, AHitTestAlongARightToLeftLineMeasuresNoLetterAlone) {
    TLongArabicLine line;
    auto& [device, font, s, n] = line;
    ASSERT_EQ(s.Lines.size(), 1u);
    for (int move = 0; move < 40; ++move) {
        const int x = 10 * n * move / 40 + 3;
        int xr = 0, yr = 0, height = 0, px = 0, py = 0;
        bool inText = false;
        const int place = s.PointToCaret(device, x, 5, xr, yr, height, inText);
        EXPECT_LE(std::abs(xr - x), 5) << x;
        ASSERT_TRUE(s.CaretToPoint(device, place, px, py));
        EXPECT_EQ(px, xr) << x;
    }
    EXPECT_LT(device.MeasuredCharacters + device.FittedCharacters, 3 * n);
}
