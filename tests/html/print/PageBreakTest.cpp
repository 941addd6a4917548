// Where printed pages end, with the fixed-width fake font: a line that
// would cross the page end starts the next page, a table repeats its head
// and foot on every page it crosses, page markers and page-break styles
// end pages.
#include <gtest/gtest.h>

#include "tests/html/print/PrintedPages.h"

using namespace kf;
using namespace kf::test;

namespace {

std::wstring Rows(int count) {
    std::wstring rows;
    for (int i = 1; i <= count; ++i) rows += L"<tr><td>r" + std::to_wstring(i) + L"</td></tr>";
    return rows;
}

std::wstring Lines(int count) {
    std::wstring lines;
    for (int i = 1; i <= count; ++i) lines += L"l" + std::to_wstring(i) + L"<br>";
    return lines;
}

struct TBreakCase {
    const char* Name;
    std::wstring Html;
    std::vector<std::wstring> Pages;
};

class PageBreaks : public ::testing::TestWithParam<TBreakCase> {};

TEST_P(PageBreaks, EndPagesWhereTheDocumentSays) {
    const TBreakCase& c = GetParam();
    const TPrintedPages printed = PrintWithFakeFont(c.Html);
    EXPECT_EQ(printed.Texts(), c.Pages);
    EXPECT_EQ(printed.Result, static_cast<int>(c.Pages.size()));
    for (const auto& page : printed.Pages)
        for (const TPrintedText& piece : page) EXPECT_LT(piece.Y, 18 + 190) << piece.Text;
}

const std::wstring kBody = L"<body style=\"margin:0;font-size:20px\">";

INSTANTIATE_TEST_SUITE_P(
    Print, PageBreaks,
    ::testing::Values(
        TBreakCase{"LinesMoveWhole", kBody + Lines(12), {L"l1 l2 l3 l4 l5 l6 l7 l8 l9", L"l10 l11 l12"}},
        TBreakCase{"TableHeadAndFoot",
                   kBody + L"<table cellspacing=0><thead><tr><td>Head</td></tr></thead>"
                           L"<tfoot><tr><td>Foot</td></tr></tfoot><tbody>" + Rows(14) + L"</tbody></table>",
                   {L"Head r1 r2 r3 r4 r5 r6 Foot", L"Head r7 r8 r9 r10 r11 r12 Foot", L"Head r13 r14 Foot"}},
        TBreakCase{"TableHeadOnly",
                   kBody + L"<table cellspacing=0><thead><tr><td>Head</td></tr></thead><tbody>" +
                       Rows(14) + L"</tbody></table>",
                   {L"Head r1 r2 r3 r4 r5 r6 r7", L"Head r8 r9 r10 r11 r12 r13 r14"}},
        TBreakCase{"PageMarker", kBody + L"<page>one<br>two<page>three", {L"one two", L"three"}},
        TBreakCase{"PageBreakBefore",
                   kBody + L"<p style=\"page-break-before:always\">one</p><p style=\"page-break-before:always\">two</p>",
                   {L"one", L"two"}},
        // A list item or fieldset that waits for the next page takes its
        // marker or legend along.
        TBreakCase{"ListItemBreakBefore",
                   kBody + L"<ol><li>one<li style=\"page-break-before:always\">two</ol>", {L"one 1.", L"two 2."}},
        TBreakCase{"FieldsetBreakBefore",
                   kBody + L"one<fieldset style=\"page-break-before:always\"><legend>Legend</legend>two</fieldset>",
                   {L"one", L"two Legend"}},
        TBreakCase{"FieldsetBreakAfter",
                   kBody + L"<fieldset style=\"page-break-after:always\"><legend>Legend</legend>one</fieldset>two",
                   {L"one Legend", L"two"}},
        // Rows end pages before or after them as they or their cells ask;
        // a row kept whole that does not fit goes to the next page, one
        // over 100 pixels that may be split is cut at the page end.
        TBreakCase{"RowBreakBefore",
                   kBody + L"<table cellspacing=0>" + Rows(1) +
                       L"<tr style=\"page-break-before:always\"><td>two</td></tr><tr><td>three</td></tr></table>",
                   {L"r1", L"two three"}},
        TBreakCase{"CellBreakAfter",
                   kBody + L"<table cellspacing=0><tr><td>one</td><td style=\"page-break-after:always\">x</td></tr>" +
                       Rows(1) + L"</table>",
                   {L"one x", L"r1"}},
        TBreakCase{"RowKeptWhole",
                   kBody + Lines(5) + L"<table cellspacing=0><tr style=\"page-break-inside:avoid\"><td>" + Lines(6) +
                       L"</td></tr></table>",
                   {L"l1 l2 l3 l4 l5", L"l1 l2 l3 l4 l5 l6"}},
        TBreakCase{"TallRowSplit",
                   kBody + Lines(5) + L"<table cellspacing=0><tr><td>" + Lines(6) + L"</td></tr></table>",
                   {L"l1 l2 l3 l4 l5 l1 l2 l3 l4", L"l5 l6"}},
        // The body starts the first page: nothing is left before it.
        TBreakCase{"BodyBreakBefore", L"<body style=\"margin:0;font-size:20px;page-break-before:always\">one",
                   {L"one"}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

// A document 1.5 text widths wide prints each page as two side by side,
// unless at most one is allowed.
TEST(PrintedPages, AWideDocumentPrintsPagesSideBySide) {
    const std::wstring wide = kBody + L"<table width=500><tr><td>wide</td></tr></table>";
    EXPECT_EQ(PrintWithFakeFont(wide).Result, 2);
    THtmlPrintSettings settings = SmallPageSettings();
    settings.MaxHPages = 1;
    EXPECT_EQ(PrintWithFakeFont(wide, settings).Result, 1);
}

// Twice the scale: twice the lines on a page; half: half as many.
TEST(PrintedPages, ThePrintScaleSetsHowMuchAPageHolds) {
    for (const auto& [scale, pages] : {std::pair{2.0, 1}, std::pair{1.0, 2}, std::pair{0.5, 3}}) {
        THtmlPrintSettings settings = SmallPageSettings();
        settings.Scale = scale;
        EXPECT_EQ(PrintWithFakeFont(kBody + Lines(12), settings).Result, pages) << scale;
    }
}

TEST(PrintedPages, AHeaderThatMovesTheTopMarginMovesTheFollowingPages) {
    THtmlPrintSettings settings = SmallPageSettings();
    const TPrintedPages printed = PrintWithFakeFont(kBody + L"one<page>two<page>three", settings, [&](int page) {
        if (page == 1) settings.MarginTop = 1.0;
    });
    ASSERT_EQ(printed.Texts(), (std::vector<std::wstring>{L"one", L"two", L"three"}));
    EXPECT_EQ(printed.Pages[1][0].Y, printed.Pages[0][0].Y + 18);  // half a centimetre
    EXPECT_EQ(printed.Pages[2][0].Y, printed.Pages[1][0].Y);
    EXPECT_EQ(settings.MarginTop, 0.5);
}
