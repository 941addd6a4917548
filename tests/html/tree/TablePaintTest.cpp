// Small tables and boxes laid out against the fake font and painted on a
// bitmap: their frames, cells and links where the user sees them.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Text.h"
#include "html/DocumentTree.h"
#include "html/ReadHTML.h"
#include "tests/html/FakePaintDevice.h"
#include "tests/html/paint/Pixels.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr int kPageWidth = 300, kPageHeight = 200;
const TColor kHighlight = static_cast<TColor>(ColorToRGB(SystemColor(COLOR_BTNHIGHLIGHT)));
const TColor kShadow = static_cast<TColor>(ColorToRGB(SystemColor(COLOR_BTNSHADOW)));
// What the page shows where nothing is painted.
constexpr TColor kPaper = 0x403020;

struct TPaintedTable {
    std::unique_ptr<ThtDocument> Document = std::make_unique<ThtDocument>();
    TRecordingDevice Device;
    std::unique_ptr<TBitmap> Page = Filled(kPageWidth, kPageHeight, kPaper);

    // Body is the page's content; the body has no margin.
    explicit TPaintedTable(const std::wstring& body, const std::wstring& bodyAttributes = L"") {
        TBuffer buffer(L"<body style=\"margin:0\"" + bodyAttributes + L">" + body, L"");
        THtmlParser parser(buffer);
        parser.ParseHTML(*Document);
        int scrollWidth = 0;
        Document->ArrangeDocument(Device, kPageWidth, kPageHeight, scrollWidth);
        ThtPainter painter{Device, Page->Canvas().Handle(), RECT{0, 0, kPageWidth, kPageHeight}, 0};
        Document->PaintDocument(painter, 0);
        GdiFlush();
    }
    TColor At(int x, int y) const { return PixelAt(*Page, x, y); }
    void Save(const wchar_t* name) const { SaveCapture(*Page, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + name); }
};

}  // namespace

// BORDER's frame is lit on the top and left and shaded on the right and
// bottom; its light turns silver on a white page, where white would not
// show; BORDERCOLORLIGHT and BORDERCOLORDARK replace the two, BORDERCOLOR
// both.
TEST(TablePaint, TheBorderFrameIsLitFromTheTopLeft) {
    const std::wstring table = L"<table cellspacing=2 width=100 height=60%s><tr><td>c</td></tr></table>";
    const struct {
        std::wstring attributes, body;
        TColor light, dark;
    } cases[] = {
        {L" border=4", L" bgcolor=\"#FFFFF0\"", kHighlight, kShadow},
        {L" border=4", L" bgcolor=\"#FFFFFF\"", clSilver, kShadow},
        {L" border=4 bordercolorlight=\"#FF0000\" bordercolordark=\"#0000FF\"", L"", clRed, clBlue},
        {L" border=4 bordercolor=\"#00FF00\" bordercolordark=\"#0000FF\"", L"", clLime, clLime},
    };
    for (const auto& c : cases) {
        std::wstring html = table;
        html.replace(html.find(L"%s"), 2, c.attributes);
        const TPaintedTable page(html, c.body);
        SCOPED_TRACE(testing::Message() << std::string(html.begin(), html.end()));
        EXPECT_EQ(page.At(1, 20), c.light);   // left side
        EXPECT_EQ(page.At(50, 1), c.light);   // top
        EXPECT_EQ(page.At(98, 20), c.dark);   // right
        EXPECT_EQ(page.At(50, 58), c.dark);   // bottom
        EXPECT_EQ(page.At(4, 20), kPaper);  // the frame is 4 pixels wide
    }
}

// CSS border widths on the table replace BORDER: one frame, CSS's, and no
// cell frames. A CSS border style without widths takes BORDER's width,
// once; the colours it leaves unset are the 3-D frame's.
TEST(TablePaint, ACssBorderReplacesTheBorderFrame) {
    const std::wstring cell = L"<tr><td bgcolor=\"#00FF00\" style=\"padding:0\">c</td></tr></table>";
    const TPaintedTable widths(L"<table border=3 cellspacing=0 width=100 style=\"border:2px solid red\">" + cell);
    widths.Save(L"html-table-css-border.png");
    EXPECT_EQ(widths.At(1, 10), clRed);
    EXPECT_EQ(widths.At(2, 10), clLime);  // neither BORDER's frame nor a cell frame inside
    const TPaintedTable style(L"<table border=3 cellspacing=0 width=100 style=\"border-style:inset\">" + cell,
                              L" bgcolor=\"#FFFFF0\"");
    EXPECT_EQ(style.At(2, 10), kShadow);     // inset: shaded on the left
    EXPECT_EQ(style.At(98, 10), kHighlight);  // and lit on the right; WIDTH takes the border in
    EXPECT_EQ(style.At(4, 10), clLime);      // 3 pixels and the cell's own frame, no second frame
}

// An empty cell is framed as a browser frames it unless its style hides
// empty cells; its background fills it either way.
TEST(TablePaint, EmptyCellsAreFramedUnlessHidden) {
    const TPaintedTable page(L"<table border=1 cellspacing=4><tr><td width=20 height=20 bgcolor=\"#00FF00\" "
                             L"style=\"empty-cells:hide\"></td><td width=20></td><td width=20>x</td></tr></table>");
    page.Save(L"html-table-empty-cells.png");
    const int first = 1 + 4, step = 20 + 2 * (1 + 1) + 4, top = 1 + 4;
    EXPECT_EQ(page.At(first, top + 10), kPaper);
    EXPECT_EQ(page.At(first + 1, top + 10), clLime);
    EXPECT_NE(page.At(first + step, top + 10), kPaper);
    EXPECT_NE(page.At(first + 2 * step, top + 10), kPaper);
}

// A fieldset's top border is cut behind its legend's text only.
TEST(TablePaint, AFieldsetsBorderLeavesAGapForItsLegendOnly) {
    const TPaintedTable page(L"<fieldset style=\"margin:0;border:2px solid #0000FF\"><legend>L</legend>x</fieldset>");
    page.Save(L"html-fieldset-legend.png");
    int top = 0;
    while (top < kPageHeight && page.At(0, top) != clBlue) ++top;
    ASSERT_LT(top, kPageHeight);
    EXPECT_EQ(page.At(kPageWidth - 10, top), clBlue);
    EXPECT_NE(page.At(2 + 10 + 2, top), clBlue);      // behind the legend's text
    EXPECT_EQ(page.At(kPageWidth / 2, top), clBlue);  // past it
    // A legend aligned right cuts the border where its text stands.
    const TPaintedTable right(
        L"<fieldset style=\"margin:0;border:2px solid #0000FF\"><legend align=right>L</legend>x</fieldset>");
    EXPECT_EQ(right.At(2 + 10 + 2, top), clBlue);
    EXPECT_NE(right.At(kPageWidth - 2 - 10 - 2, top), clBlue);
}

namespace {

// The first row from the top where column X shows Color; the page's height when none.
int FirstRowWith(const TPaintedTable& page, int x, TColor color) {
    int y = 0;
    while (y < kPageHeight && page.At(x, y) != color) ++y;
    return y;
}

// The columns of row Y that show Color, as runs [first, last].
std::vector<std::pair<int, int>> RunsOf(const TPaintedTable& page, int y, TColor color) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < kPageWidth; ++x) {
        if (page.At(x, y) != color) continue;
        if (runs.empty() || runs.back().second != x - 1) runs.emplace_back(x, x);
        runs.back().second = x;
    }
    return runs;
}

}  // namespace

// A captioned table is as wide as it would be without its caption: a
// percentage of the room, WIDTH's pixels, or a CSS width; the caption wraps
// only at that width and stands above the table.
TEST(TablePaint, ACaptionedTableTakesTheWidthItAsksFor) {
    const std::wstring rows = L"<tr><td bgcolor=\"#00FF00\">a</td><td>b</td></tr></table>";
    for (const wchar_t* width :
         {L" width=100%", L" width=50%", L" width=200", L" style=\"width:100%\"", L" style=\"width:50%\""}) {
        SCOPED_TRACE(WideToUtf8(width));
        const std::wstring table = L"<table bordercolor=\"#0000FF\" border=1 cellspacing=0" + std::wstring(width) + L">";
        const TPaintedTable plain(table + rows);
        const TPaintedTable captioned(table + L"<caption>a caption of words</caption>" + rows);
        const TPaintedTable shortCaption(table + L"<caption>a</caption>" + rows);
        const int plainTop = FirstRowWith(plain, 0, clBlue), top = FirstRowWith(captioned, 0, clBlue);
        ASSERT_LT(plainTop, kPageHeight);
        EXPECT_GT(top, plainTop);                                   // the caption above the table
        EXPECT_EQ(top, FirstRowWith(shortCaption, 0, clBlue));      // on one line
        EXPECT_EQ(RunsOf(captioned, top + 3, clBlue), RunsOf(plain, plainTop + 3, clBlue));
    }
    // Against the page: a full width ends at its edge, frame included.
    for (const wchar_t* full : {L" border=1 bordercolor=\"#0000FF\" width=100%",
                                L" style=\"width:100%;border:2px solid #0000FF;padding:3px\""}) {
        SCOPED_TRACE(WideToUtf8(full));
        const TPaintedTable page(L"<table" + std::wstring(full) + L"><caption>c</caption>" + rows);
        page.Save(L"html-table-caption-width.png");
        const auto runs = RunsOf(page, FirstRowWith(page, 0, clBlue) + 3, clBlue);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().first, 0);
        EXPECT_EQ(runs.back().second, kPageWidth - 1);
    }
}

// The table's border, padding, background, margin and float are drawn and
// counted once, around the table: its caption stands outside the frame.
TEST(TablePaint, ACaptionStandsOutsideTheTablesFrame) {
    const std::wstring style = L"border:3px solid #0000FF;padding:4px;background:#FFFF00;margin:10px";
    const std::wstring rows = L"<caption>c</caption><tr><td>x</td></tr></table>";
    const TPaintedTable page(L"<table cellspacing=0 style=\"" + style + L"\">" + rows);
    page.Save(L"html-table-caption-style.png");
    const int top = FirstRowWith(page, 10, clBlue);
    ASSERT_LT(top, kPageHeight);
    EXPECT_GT(top, 10 + 5);              // the caption above the frame, on the page's paper
    EXPECT_EQ(page.At(10, 12), kPaper);
    EXPECT_EQ(page.At(9, top + 5), kPaper);  // one left margin
    const auto frame = RunsOf(page, top + 5, clBlue);
    ASSERT_EQ(frame.size(), 2u);  // one frame
    EXPECT_EQ(frame[0], std::make_pair(10, 12));
    EXPECT_EQ(page.At(13, top + 5), clYellow);  // the padding's background

    const TPaintedTable floated(L"<table cellspacing=0 style=\"" + style + L";float:right\">" + rows + L"beside");
    const int floatTop = FirstRowWith(floated, kPageWidth - 11, clBlue);
    ASSERT_LT(floatTop, kPageHeight);
    const auto floatFrame = RunsOf(floated, floatTop + 5, clBlue);
    ASSERT_EQ(floatFrame.size(), 2u);
    EXPECT_EQ(floatFrame[1].second, kPageWidth - 11);  // one right margin
}

namespace {

using TRuns = std::vector<std::pair<int, int>>;

// The blue columns of the row 5 pixels into the first blue frame from the top at column X.
TRuns FrameRuns(const TPaintedTable& page, int x) {
    const int top = FirstRowWith(page, x, clBlue);
    return top < kPageHeight ? RunsOf(page, top + 5, clBlue) : TRuns{};
}

}  // namespace

// A table's CSS width is its border box, as WIDTH's pixels are, with a
// caption or without; a percentage leaves the margins room on the page.
TEST(TablePaint, ACssWidthIsTheTablesBorderBox) {
    const std::wstring rows = L"<tr><td>a</td></tr></table>";
    for (const wchar_t* caption : {L"", L"<caption>c</caption>"}) {
        SCOPED_TRACE(WideToUtf8(caption));
        const TPaintedTable pixels(L"<table cellspacing=0 style=\"width:200px;border:3px solid #0000FF\">" +
                                   std::wstring(caption) + rows);
        EXPECT_EQ(FrameRuns(pixels, 0), (TRuns{{0, 2}, {197, 199}}));
        const TPaintedTable percent(
            L"<table cellspacing=0 style=\"width:100%;border:1px solid #0000FF;padding:4px;margin:0 10px\">" +
            std::wstring(caption) + rows);
        EXPECT_EQ(FrameRuns(percent, 10), (TRuns{{10, 10}, {kPageWidth - 11, kPageWidth - 11}}));
    }
}

// WIDTH=0, and a WIDTH above 100%, ask for no width: the table is as wide
// as without WIDTH.
TEST(TablePaint, AWidthOfZeroOrAboveAHundredPercentAsksForNoWidth) {
    const std::wstring rows = L" border=1 bordercolor=\"#0000FF\"><tr><td>two words</td></tr></table>";
    const TPaintedTable plain(L"<table" + rows);
    for (const wchar_t* width : {L" width=0", L" width=\"0%\"", L" style=\"width:0\"", L" width=\"150%\""}) {
        SCOPED_TRACE(WideToUtf8(width));
        const TPaintedTable zero(L"<table" + std::wstring(width) + rows);
        EXPECT_EQ(CountPixels(*zero.Page, clBlue), CountPixels(*plain.Page, clBlue));
    }
}

// A table's top margin collapses with the bottom margin of the block before
// it, with a caption or without: the larger of the two stands between them.
TEST(TablePaint, ATablesTopMarginCollapses) {
    const std::wstring table = L"<table border=1 bordercolor=\"#0000FF\" cellspacing=0 style=\"margin-top:20px\">";
    for (const wchar_t* caption : {L"", L"<caption>c</caption>"}) {
        SCOPED_TRACE(WideToUtf8(caption));
        const std::wstring rest = table + caption + L"<tr><td>a</td></tr></table>";
        const TPaintedTable collapsed(L"<p>x</p>" + rest);
        const TPaintedTable tight(L"<p style=\"margin-bottom:0\">x</p>" + rest);
        const int top = FirstRowWith(tight, 0, clBlue);
        ASSERT_LT(top, kPageHeight);
        EXPECT_EQ(FirstRowWith(collapsed, 0, clBlue), top);
    }
}

// A cell makes room for a table in it that needs more than its CSS width:
// the cell beside it starts past the inner table's frame.
TEST(TablePaint, ACellMakesRoomForATablesMinimum) {
    const TPaintedTable page(
        L"<table cellspacing=0><tr><td style=\"padding:0\"><table cellspacing=0 style=\"width:10px;border:1px solid "
        L"#0000FF\"><tr><td>wordwordword</td></tr></table></td><td bgcolor=\"#FF0000\">x</td></tr></table>");
    const TRuns frame = FrameRuns(page, 0);
    ASSERT_EQ(frame.size(), 2u);
    const TRuns red = RunsOf(page, FirstRowWith(page, 0, clBlue) + 5, clRed);
    ASSERT_FALSE(red.empty());
    EXPECT_GT(red.front().first, frame.back().second);
}

// A captioned table with a column in percent fills its frame with its cells.
TEST(TablePaint, ACaptionedTableWithAPercentColumnFillsItsFrame) {
    const std::wstring rows = L"<col width=\"35%\"><tr><td bgcolor=\"#00FF00\">a<td bgcolor=\"#FF0000\">b</table>";
    const std::wstring table = L"<table border=1 bordercolor=\"#0000FF\" cellspacing=0>";
    const TPaintedTable plain(table + rows);
    const TPaintedTable captioned(table + L"<caption>a caption</caption>" + rows);
    captioned.Save(L"html-table-caption-percent-column.png");
    const TRuns frame = FrameRuns(captioned, 0);  // the table's frame and the cells'
    ASSERT_GE(frame.size(), 2u);
    EXPECT_EQ(frame, FrameRuns(plain, 0));
    EXPECT_GE(frame.back().second + 1, kPageWidth * 35 / 100);
    const TRuns red = RunsOf(captioned, FirstRowWith(captioned, 0, clBlue) + 5, clRed);
    ASSERT_FALSE(red.empty());
    EXPECT_GE(red.back().second, frame.back().first - 3);
}

// A COL's CSS width sizes its column as its WIDTH does, and a caption whose
// style puts it at the bottom stands below the table as ALIGN=BOTTOM puts it.
TEST(TablePaint, ColumnAndCaptionStyles) {
    const std::wstring table = L"<table border=1 bordercolor=\"#0000FF\" cellspacing=0>";
    const std::wstring rows = L"<tr><td>a</td><td>b</td></tr></table>";
    const TPaintedTable attribute(table + L"<col width=200>" + rows);
    const TPaintedTable css(table + L"<col style=\"width:200px\">" + rows);
    const TPaintedTable group(table + L"<colgroup style=\"width:200px\"><col></colgroup>" + rows);
    EXPECT_EQ(FrameRuns(css, 0), FrameRuns(attribute, 0));
    EXPECT_EQ(FrameRuns(group, 0), FrameRuns(attribute, 0));
    EXPECT_NE(FrameRuns(css, 0), FrameRuns(TPaintedTable(table + rows), 0));

    const TPaintedTable aligned(table + L"<caption align=bottom>c</caption>" + rows);
    const TPaintedTable styled(table + L"<caption style=\"caption-side:bottom\">c</caption>" + rows);
    EXPECT_EQ(FirstRowWith(aligned, 0, clBlue), 0);
    EXPECT_EQ(FirstRowWith(styled, 0, clBlue), 0);
    EXPECT_GT(FirstRowWith(TPaintedTable(table + L"<caption>c</caption>" + rows), 0, clBlue), 0);
}

// A table is as high as its CSS height, else its HEIGHT, frame and rows
// together (its border box, as its width is); a percentage is of the
// height of the block around it, above 100% too. Its rows share that height.
TEST(TablePaint, ATableTakesItsCssHeightElseItsHeight) {
    const struct {
        const wchar_t* attributes;
        int divHeight;  // of a DIV around the table, in pixels; 0 for none
        int height;
    } cases[] = {
        {L" border=1 style=\"height:100px\"", 0, 100},
        {L" border=1 height=50 style=\"height:100px\"", 0, 100},
        {L" border=1 height=50", 0, 50},
        {L" style=\"height:100px;border:2px solid #0000FF;padding:3px\"", 0, 100},
        {L" border=1 height=\"50%\"", 200, 100},
        {L" border=1 style=\"height:50%\"", 200, 100},
        // above 100%, as a browser lays it out: taller than the block around it
        {L" border=1 height=\"150%\"", 100, 150},
        {L" border=1 style=\"height:150%\"", 100, 150},
    };
    for (const auto& c : cases) {
        for (const wchar_t* caption : {L"", L"<caption>c</caption>"}) {
            std::wstring html = L"<table width=100 bordercolor=\"#0000FF\" cellspacing=0" + std::wstring(c.attributes) + L">" +
                                caption + L"<tr><td bgcolor=\"#00FF00\">a</td></tr><tr><td>b</td></tr></table>";
            if (c.divHeight) html = L"<div style=\"height:" + std::to_wstring(c.divHeight) + L"px\">" + html + L"</div>";
            SCOPED_TRACE(WideToUtf8(html));
            const TPaintedTable page(html);
            const int top = FirstRowWith(page, 0, clBlue);
            int bottom = kPageHeight - 1;
            while (bottom > top && page.At(0, bottom) != clBlue) --bottom;
            EXPECT_EQ(bottom + 1 - top, c.height);
            // The first row takes half the height, to where the second starts.
            EXPECT_EQ(page.At(20, top + c.height / 2 - 8), clLime);
        }
    }
}

// ALIGN=CENTER centres a table, with its caption or without, only where
// its margins are 0: a left margin the page gives keeps it there, while
// auto margins place it as they do a block.
TEST(TablePaint, ACentredTableKeepsTheMarginsItIsGiven) {
    const struct {
        const wchar_t* attributes;
        LONG left;
    } cases[] = {
        {L" align=center", (kPageWidth - 100) / 2},
        {L" align=center style=\"margin-left:10px\"", 10},
        {L" style=\"margin-left:auto;margin-right:10px\"", kPageWidth - 10 - 100},
        {L" align=center style=\"margin-left:auto;margin-right:10px\"", kPageWidth - 10 - 100},
    };
    for (const auto& c : cases) {
        for (const wchar_t* caption : {L"", L"<caption>c</caption>"}) {
            const std::wstring html = L"<table width=100 border=1 bordercolor=\"#0000FF\" cellspacing=0" +
                                      std::wstring(c.attributes) + L">" + caption + L"<tr><td>a</td></tr></table>";
            SCOPED_TRACE(WideToUtf8(html));
            const RECT frame = ColourExtent(*TPaintedTable(html).Page, clBlue);
            EXPECT_EQ(frame.left, c.left);
            EXPECT_EQ(frame.right, c.left + 100);
        }
    }
}
