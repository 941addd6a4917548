#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <memory>

#include "engine/core/Text.h"
#include "html/DocumentTree.h"
#include "html/ReadHTML.h"
#include "html/SectionText.h"
#include "tests/html/FakePaintDevice.h"

using namespace kf;
using kf::test::TRecordingDevice;

namespace {

constexpr int kWidth = 400;

struct TLaidOut {
    std::unique_ptr<ThtDocument> Document = std::make_unique<ThtDocument>();
    TRecordingDevice Device;
    int Height = 0, ScrollWidth = 0;

    explicit TLaidOut(const std::wstring& html, int width = kWidth) {
        TBuffer buffer(html, L"");
        THtmlParser parser(buffer);
        parser.ParseHTML(*Document);
        Height = Document->ArrangeDocument(Device, width, 600, ScrollWidth);
    }

    // The first section or block the predicate picks, in document order.
    template <class T>
    T* Find(const std::function<bool(const T&)>& pick) const {
        return FindIn<T>(*Document, pick);
    }
    TSection* Text(const std::wstring& text) const {
        return Find<TSection>([&](const TSection& s) { return s.Chars.find(text) != std::wstring::npos; });
    }
    // The x of the first line of the section that holds Text.
    int LineX(const std::wstring& text) const { return Text(text)->Lines().Lines.at(0).PaintX; }

    void Paint() {
        ThtPainter painter{Device, nullptr, RECT{0, 0, kWidth, 600}, 0};
        Document->PaintDocument(painter, 0);
    }

private:
    template <class T>
    static T* FindIn(const TCellBasic& cell, const std::function<bool(const T&)>& pick) {
        for (const TSectionPtr& section : cell.Sections()) {
            if (auto* hit = dynamic_cast<T*>(section.get()); hit && pick(*hit)) return hit;
            if (auto* fieldset = dynamic_cast<TFieldsetBlock*>(section.get()))
                if (T* hit = FindIn<T>(*fieldset->LegendCell, pick)) return hit;
            if (auto* block = dynamic_cast<TBlock*>(section.get()))
                if (T* hit = FindIn<T>(*block->BlockCell, pick)) return hit;
            if (auto* table = dynamic_cast<THtmlTable*>(section.get()))
                for (const auto& row : table->Rows)
                    for (const auto& c : row->Cells)
                        if (T* hit = FindIn<T>(*c->Cell, pick)) return hit;
        }
        return nullptr;
    }
};

}  // namespace

TEST(TreeLayout, TextFlowsInTheBodyWithItsMargins) {
    TLaidOut page(L"<body>one two</body>");
    TSection* text = page.Text(L"one");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->ArrangeX, 10);  // the body's margin
    EXPECT_EQ(text->AnchorY, 5);
    EXPECT_GT(page.Height, text->ContentBottom);
}

// The gap between two paragraphs is the larger margin when both are
// positive, their sum when one is negative, the smaller when both are.
TEST(TreeLayout, VerticalMarginsOfAdjacentBlocksCollapse) {
    struct TCase {
        int bottom, top, gap;
    } cases[] = {{14, 14, 14}, {20, -5, 15}, {-5, -8, -8}, {0, 30, 30}};
    for (const TCase& c : cases) {
        TLaidOut page(L"<div style=\"margin:0;margin-bottom:" + std::to_wstring(c.bottom) + L"px\">a</div>" +
                      L"<div style=\"margin:0;margin-top:" + std::to_wstring(c.top) + L"px\">b</div>");
        TSection* a = page.Text(L"a");
        TSection* b = page.Text(L"b");
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->AnchorY - a->ContentBottom, c.gap) << c.bottom << " " << c.top;
    }
    // Paragraphs: automatic margins of 14 pixels; the first one in the body
    // has none above it.
    TLaidOut paragraphs(L"<p>a</p><p>b</p>");
    EXPECT_EQ(paragraphs.Text(L"a")->AnchorY, 5);
    EXPECT_EQ(paragraphs.Text(L"b")->AnchorY - paragraphs.Text(L"a")->ContentBottom, 14);
    // A block's own top margin loses the body's (5) and never goes below 0.
    TLaidOut first(L"<div style=\"margin-top:8px\">a</div>");
    EXPECT_EQ(first.Text(L"a")->AnchorY, 5 + 3);
}

TEST(TreeLayout, BlockWidthsPaddingsAndBorders) {
    // Content box of a 100-pixel block with 10 pixels of padding and a
    // 2-pixel border, centred by automatic margins in 380 pixels.
    TLaidOut page(L"<div style=\"width:100px;margin:0 auto;padding:10px;border:2px solid red\">x</div>");
    auto* block = page.Find<TBlock>([](const TBlock& b) { return b.Style->ElemTag == L"div"; });
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->NewWidth, 100);
    EXPECT_EQ(block->MargArray[piMarginLeft], (380 - 100 - 24) / 2);
    EXPECT_EQ(page.LineX(L"x"), 10 + (380 - 124) / 2 + 12);
    EXPECT_EQ(block->BoxHeight, 24 + page.Text(L"x")->BoxHeight);
    // display:none takes no room; a hidden block keeps its room.
    TLaidOut none(L"<div style=\"display:none\">gone</div><div>next</div>");
    EXPECT_EQ(none.Text(L"next")->AnchorY, 5);
}

// A block's lines wrap at the block's own width: a child wider than the
// page overflows alone, without widening its sibling paragraphs, its parent
// or the parent's other children.
TEST(TreeLayout, AWideChildOverflowsWithoutWideningItsSiblings) {
    const std::wstring wide(180, L'x');
    TLaidOut page(L"<div><div><p>first</p><pre>" + wide + L"</pre></div><div><p>second</p></div></div>");
    for (const wchar_t* text : {L"first", L"second"}) {
        auto* paragraph = page.Find<TBlock>([&](const TBlock& b) {
            return b.Style->ElemTag == L"p" && !b.BlockCell->Sections().empty() &&
                   b.BlockCell->Sections().front().get() == page.Text(text);
        });
        ASSERT_NE(paragraph, nullptr) << text;
        EXPECT_EQ(paragraph->NewWidth, kWidth - 20) << text;
    }
    EXPECT_GT(page.ScrollWidth, kWidth);  // the overflow still scrolls
}

// A block in the flow takes the width its container leaves it without
// measuring its content: a long paragraph is measured line by line, not
// word by word. A float still shrinks to its content.
TEST(TreeLayout, OnlyBlocksThatShrinkMeasureTheirContent) {
    std::wstring words;
    for (int i = 0; i < 300; ++i) words += L"word ";
    TLaidOut page(L"<p>" + words + L"</p><div style=\"float:left\">a bb ccc</div>");
    const long long lines = static_cast<long long>(page.Text(L"word")->Lines().Lines.size());
    EXPECT_LT(page.Device.Layout().WidthCalls, 2 * lines + 10);
    auto* floated = page.Find<TBlock>([](const TBlock& b) { return b.Floated(); });
    ASSERT_NE(floated, nullptr);
    EXPECT_EQ(floated->NewWidth, 8 * page.Device.CharWidth());
}

// ALIGN and automatic margins place a table; ALIGN=LEFT or RIGHT floats it
// with HSPACE and VSPACE around it, and a caption goes along.
TEST(TreeLayout, TablesAlignByAlignAndAutomaticMargins) {
    const std::wstring cell = L" cellspacing=0 cellpadding=0 width=100><tr><td>c</td></tr></table>";
    const struct {
        std::wstring html;
        int x;
    } cases[] = {
        {L"<table" + cell, 10},
        {L"<table align=center" + cell, 10 + 140},
        {L"<table align=right" + cell, 10 + 280},
        {L"<table style=\"margin:0 auto\"" + cell, 10 + 140},
        {L"<table style=\"margin-left:auto\"" + cell, 10 + 280},
        {L"<table align=center" + cell.substr(0, cell.find(L"<tr>")) + L"<caption>t</caption>" +
             cell.substr(cell.find(L"<tr>")),
         10 + 140},
        {L"<table align=right hspace=4 vspace=3" + cell + L"beside", 10 + 280 - 4},
    };
    for (const auto& c : cases) EXPECT_EQ(TLaidOut(c.html).LineX(L"c"), c.x) << c.html;
    TLaidOut left(L"<table align=left hspace=5 vspace=3" + cell + L"beside");
    EXPECT_EQ(left.LineX(L"c"), 10 + 5);
    EXPECT_EQ(left.LineX(L"beside"), 10 + 5 + 100 + 5);
    EXPECT_EQ(left.Text(L"c")->AnchorY, 5 + 3);
    // Text flows beside a right-floated table too.
    TLaidOut right(L"<table align=right hspace=4 vspace=3" + cell + L"beside");
    EXPECT_EQ(right.LineX(L"beside"), 10);
    EXPECT_LT(right.Text(L"beside")->AnchorY, right.Text(L"c")->AnchorY + 10);
}

// A width from CSS spreads the columns as WIDTH does; collapsed borders
// overlap neighbouring cells by their frames; a table takes the room beside
// a float, or goes below it where it does not fit.
TEST(TreeLayout, TableWidthsCollapsedBordersAndFloatsBeside) {
    const std::wstring cells = L"<tr><td>a<td>b</table>";
    TLaidOut percent(L"<table style=\"width:50%\" cellspacing=0 cellpadding=0>" + cells);
    EXPECT_EQ(percent.LineX(L"b") - percent.LineX(L"a"), 380 / 2 / 2);
    TLaidOut separate(L"<table border=1>" + cells), collapsed(L"<table border=1 style=\"border-collapse:collapse\">" + cells);
    EXPECT_EQ(separate.LineX(L"a") - collapsed.LineX(L"a"), 2 + 1);
    EXPECT_EQ(separate.LineX(L"b") - collapsed.LineX(L"b"), 2 * (2 + 1));

    const std::wstring floated = L"<div style=\"float:left;width:60px;height:30px;margin:0\"></div>";
    TLaidOut beside(floated + L"<table cellspacing=0 cellpadding=0>" + cells);
    EXPECT_EQ(beside.LineX(L"a"), 10 + 60);
    EXPECT_EQ(beside.Text(L"a")->AnchorY, 5);
    TLaidOut below(floated + L"<table cellspacing=0 cellpadding=0 width=350>" + cells);
    EXPECT_EQ(below.LineX(L"a"), 10);
    EXPECT_GE(below.Text(L"a")->AnchorY, 5 + 30);
}

// Columns asking for percentages of a table without a width give it that
// share of the room at least; WIDTH counts the table's CSS border.
TEST(TreeLayout, TableWidthsFromColumnPercentages) {
    const auto width = [](const std::wstring& html) {
        TLaidOut page(html);
        return page.Find<THtmlTable>([](const THtmlTable&) { return true; })->TableWidth;
    };
    EXPECT_EQ(width(L"<table cellspacing=0 cellpadding=0><tr><td width=30%>a<td width=30%>b</table>"), 380 * 6 / 10);
    EXPECT_EQ(width(L"<table cellspacing=0 cellpadding=0><tr><td width=80%>a<td width=70%>b</table>"), 380);
    EXPECT_EQ(width(L"<table cellspacing=0 cellpadding=0 width=100><tr><td width=30%>a<td width=30%>b</table>"), 100);
    EXPECT_EQ(width(L"<table width=100 style=\"border:3px solid\"><tr><td>a</table>"), 100 - 2 * 3);
}

// A cell's CSS width, from its style attribute or a rule, in pixels, em or
// percent, sizes its column as WIDTH does, and replaces WIDTH.
TEST(TreeLayout, ACellsCssWidthSizesItsColumn) {
    const struct {
        std::wstring head, cell;
        int width;
    } cases[] = {
        {L"", L"<td style=\"width:120px\">", 120},
        {L"", L"<td width=50 style=\"width:120px\">", 120},
        {L"", L"<td style=\"width:25%\">", 380 / 4},
        {L"<style>td.w {width:150px}</style>", L"<td class=w>", 150},
        {L"", L"<td style=\"width:auto\" width=70>", 70},
    };
    for (const auto& c : cases) {
        TLaidOut page(c.head + L"<table cellspacing=0 cellpadding=0 width=100%><tr>" + c.cell + L"a<td>b</table>");
        EXPECT_EQ(page.LineX(L"b") - page.LineX(L"a"), c.width) << WideToUtf8(c.cell);
    }
    TLaidOut em(L"<table cellspacing=0 cellpadding=0 width=100%><tr><td style=\"width:10em\">a<td>b</table>");
    const int emSize = em.Find<TBlock>([](const TBlock&) { return true; })->EmSize;
    EXPECT_EQ(em.LineX(L"b") - em.LineX(L"a"), 10 * emSize);
}

// Row heights: a row's HEIGHT is held to 100 and applies to its cells
// unless a cell asks more; a CSS height replaces HEIGHT; percentages are
// of the table's height; the cell of a one-row table gives its content
// the table's height.
TEST(TreeLayout, TableRowAndCellHeights) {
    const auto heights = [](const std::wstring& rows) {
        TLaidOut page(L"<table cellspacing=0 cellpadding=0" + rows + L"</table>");
        return page.Find<THtmlTable>([](const THtmlTable&) { return true; })->RowHeights;
    };
    using THeights = std::vector<int>;
    EXPECT_EQ(heights(L"><tr height=150><td>a<tr height=30><td height=50>b<tr height=30><td height=20>c"),
              (THeights{100, 50, 30}));
    EXPECT_EQ(heights(L" height=200><tr><td height=25%>a<tr><td>b"), (THeights{50, 150}));
    EXPECT_EQ(heights(L" height=200><tr height=10%><td>a<tr><td height=30%>b<tr><td>c"), (THeights{20, 60, 120}));
    EXPECT_EQ(heights(L" height=200><tr><td height=10 style=\"height:40px\">a<tr><td style=\"height:30%\">b<tr>"
                      L"<td style=\"height:auto\" height=20>c"),
              (THeights{67, 100, 33}));  // every row asks: 40 : 60 : 20 scaled up to 200
    // VALIGN=BASELINE places the content as BOTTOM does.
    const auto contentY = [](const wchar_t* valign) {
        TLaidOut page(std::wstring(L"<table height=100 cellspacing=0 cellpadding=0><tr><td valign=") + valign +
                      L">a</td></tr></table>");
        return page.Text(L"a")->AnchorY;
    };
    EXPECT_EQ(contentY(L"baseline"), contentY(L"bottom"));
    EXPECT_GT(contentY(L"baseline"), contentY(L"top"));
    TLaidOut filled(L"<table height=200 cellspacing=0 cellpadding=0><tr><td><div style=\"height:100%\">x</div></td>"
                    L"<td>y</td></tr></table>");
    EXPECT_EQ(filled.Find<TBlock>([](const TBlock& b) { return b.KindName() == L"block"; })->BoxHeight, 200);
}

TEST(TreeLayout, FloatsNarrowTheTextBesideThemAndClearGoesBelow) {
    TLaidOut page(L"<div style=\"float:left;width:50px;height:40px;margin:0\"></div>beside"
                  L"<div style=\"float:right;width:30px;height:60px;margin:0\"></div>"
                  L"<div style=\"clear:both\">below</div>");
    EXPECT_EQ(page.LineX(L"beside"), 10 + 50);
    EXPECT_GE(page.Text(L"below")->AnchorY, 5 + 60);
    // A cell is as tall as its float.
    TLaidOut cell(L"<table cellspacing=0 cellpadding=0><tr><td width=100><div style=\"float:left;width:20px;height:90px\">"
                  L"</div>t</td></tr></table>");
    auto* table = cell.Find<THtmlTable>([](const THtmlTable&) { return true; });
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->BoxHeight, 90);
}

// A floating SPAN is a floating block: the text after it runs beside it.
// Content generated before an element that clears puts the element below
// the floats; a rule for that content without clear moves nothing.
TEST(TreeLayout, FloatingInlineElementsAndClearingGeneratedContent) {
    TLaidOut span(L"<p style=\"margin:0\">a <span style=\"float:left;width:50px;height:40px\">logo <b>x</b></span>"
                  L"beside</p>");
    ASSERT_NE(span.Text(L"logo"), nullptr);
    EXPECT_EQ(span.Text(L"logo"), span.Text(L"x"));
    EXPECT_NE(span.Text(L"logo"), span.Text(L"beside"));
    EXPECT_EQ(span.LineX(L"beside"), 10 + 50);
    const std::wstring logo = L"<div style=\"float:left;width:50px;height:40px;margin:0\"></div>";
    for (const wchar_t* rule : {L".menu::before {content:\"\"; clear:both}", L"div.menu:before {clear:left}"}) {
        TLaidOut page(L"<style>" + std::wstring(rule) + L"</style>" + logo + L"<div class=menu>menu</div>");
        EXPECT_GE(page.Text(L"menu")->AnchorY, 5 + 40) << rule;
        EXPECT_EQ(page.LineX(L"menu"), 10) << rule;
    }
    TLaidOut beside(L"<style>.menu::before {color:red}</style>" + logo + L"<div class=menu>menu</div>");
    EXPECT_EQ(beside.LineX(L"menu"), 10 + 50);
}

// A float that follows text on a line goes beside that line, which makes
// room for it; the text after the float goes on in the same line.
TEST(TreeLayout, AFloatAfterTextOnALineStandsBesideThatLine) {
    const auto painted = [](TLaidOut& page, const std::wstring& text) {
        page.Paint();
        for (const auto& drawn : page.Device.Texts)
            if (drawn.Text.find(text) != std::wstring::npos) return std::pair{drawn.X, drawn.Y};
        ADD_FAILURE() << "not painted: " << WideToUtf8(text);
        return std::pair{-1, -1};
    };
    TLaidOut left(L"<ul style=\"margin:0;padding:0;list-style:none\"><li><a href=x>Link</a> "
                  L"<span style=\"float:left\">Floated</span></ul>");
    const int w = left.Device.CharWidth();
    const auto [floatX, floatY] = painted(left, L"Floated");
    const auto [linkX, linkY] = painted(left, L"Link");
    EXPECT_EQ(floatY, linkY);
    EXPECT_EQ(floatX, 10);
    EXPECT_EQ(linkX, 10 + 7 * w);

    TLaidOut right(L"<p style=\"margin:0\">text <span style=\"float:right\">R</span> more text</p>");
    const auto [rX, rY] = painted(right, L"R");
    const auto [textX, textY] = painted(right, L"text");
    const auto [moreX, moreY] = painted(right, L"more");
    EXPECT_EQ(rY, textY);
    EXPECT_EQ(rX, kWidth - 10 - w);
    EXPECT_EQ(textX, 10);
    EXPECT_EQ(moreY, textY);
    const TSection* text = right.Text(L"text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text, right.Text(L"more"));
}

// Rows and cells of the same values share one style record; a column's
// alignment or a cell's own style makes another.
TEST(TreeLayout, CellsOfTheSameValuesShareOneStyleRecord) {
    TLaidOut page(L"<table border=1 width=200><col><col align=right><tr><td>a<td>b<tr><td>c<td>d"
                  L"<tr><td style=\"color:red\">e<td>f</table>");
    auto* table = page.Find<THtmlTable>([](const THtmlTable&) { return true; });
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Rows.size(), 3u);
    const auto style = [&](size_t row, size_t cell) { return table->Rows[row]->Cells.at(cell)->Style.get(); };
    EXPECT_EQ(table->Rows[0]->Style, table->Rows[2]->Style);
    EXPECT_EQ(style(0, 0), style(1, 0));
    EXPECT_EQ(style(0, 1), style(2, 1));
    EXPECT_NE(style(0, 0), style(0, 1));
    EXPECT_NE(style(0, 0), style(2, 0));
    EXPECT_EQ(style(0, 1)->Props[piTextAlign].AsText(), L"right");
    EXPECT_EQ(style(2, 0)->Props[piColor], TPropValue(static_cast<int32_t>(clRed)));
    EXPECT_GT(page.LineX(L"d"), page.LineX(L"c") + 150);
}

TEST(TreeLayout, ListItemsGetTheirMarkers) {
    struct TCase {
        std::wstring html, marker;
    } cases[] = {
        {L"<ol><li>a</ol>", L"1."},
        {L"<ol type=a start=27><li>a</ol>", L"z."},
        {L"<ol type=i start=21><li>a</ol>", L"xx."},
        {L"<ol type=I start=4><li>a</ol>", L"IV."},
        {L"<ol type=A><li>x<li>a</ol>", L"B."},
    };
    for (const TCase& c : cases) {
        TLaidOut page(c.html);
        page.Paint();
        const TSection* item = page.Text(L"a");
        ASSERT_NE(item, nullptr);
        bool found = false;
        for (const auto& drawn : page.Device.Texts)
            if (drawn.Text == c.marker) {
                found = true;
                // Right end 10 pixels left of the item's text.
                EXPECT_EQ(drawn.X + page.Device.TextWidth(drawn.Text), item->ArrangeX - 10) << c.html;
            }
        EXPECT_TRUE(found) << c.html;
    }
    // Unordered lists: disc, circle, square by depth; items 40 pixels in.
    TLaidOut nested(L"<ul><li>a<ul><li>b<ul><li>c<ul><li>d</ul></ul></ul></ul>");
    std::vector<int> kinds;
    for (wchar_t ch : std::wstring(L"abcd")) {
        auto* item = nested.Find<TBlockLI>([&](const TBlockLI& li) {
            return !li.BlockCell->Sections().empty() &&
                   dynamic_cast<TSection*>(li.BlockCell->Sections()[0].get()) &&
                   static_cast<TSection*>(li.BlockCell->Sections()[0].get())->Chars.starts_with(ch);
        });
        ASSERT_NE(item, nullptr);
        kinds.push_back(item->ListStyleType);
    }
    EXPECT_EQ(kinds, (std::vector<int>{lbDisc, lbCircle, lbSquare, lbDisc}));
    // TYPE names the bullet of a list.
    for (const auto& [type, kind] : {std::pair{L"square", lbSquare}, {L"circle", lbCircle}, {L"disc", lbDisc}}) {
        TLaidOut typed(std::wstring(L"<ul><li>x<ul type=") + type + L"><li>a</ul></ul>");
        auto* item = typed.Find<TBlockLI>([](const TBlockLI& li) { return li.ListLevel == 2; });
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ListStyleType, kind) << type;
    }
    EXPECT_EQ(nested.LineX(L"a"), 10 + 40);
}

TEST(TreeLayout, TablesShareTheirWidthAmongColumnsAndNest) {
    // Two columns of 60 and 100 pixels of content plus a nested table.
    TLaidOut page(L"<table border=1 cellspacing=2 cellpadding=3><tr><td width=60>a</td><td>bbbbb</td></tr>"
                  L"<tr><td colspan=2><table cellspacing=0 cellpadding=0><tr><td>n</td></tr></table></td></tr>"
                  L"</table>");
    auto* outer = page.Find<THtmlTable>([](const THtmlTable& t) { return t.BorderWidth == 1; });
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->ColWidths.size(), 2u);
    EXPECT_EQ(outer->TableWidth, 1 + std::accumulate(outer->ColWidths.begin(), outer->ColWidths.end(), 0) + 2 + 1);
    const int a = page.LineX(L"a"), b = page.LineX(L"bbbbb"), n = page.LineX(L"n");
    EXPECT_EQ(a, 10 + 1 + 2 + 1 + 3);  // margin, table border, spacing, cell border, padding
    EXPECT_EQ(b, a + outer->ColWidths[0]);
    EXPECT_EQ(n, a);
    // A padding in percent is ignored for CELLPADDING; one in pixels replaces it.
    TLaidOut padded(L"<table cellspacing=0 cellpadding=3><tr><td style=\"padding:10%\">p</td>"
                    L"<td style=\"padding:7px\">q</td></tr></table>");
    EXPECT_EQ(padded.LineX(L"p"), 10 + 3);
    EXPECT_EQ(padded.LineX(L"q") - padded.LineX(L"p"), padded.Device.CharWidth() + 3 + 7);
    EXPECT_GT(page.Text(L"n")->AnchorY, page.Text(L"a")->ContentBottom);
}

TEST(TreeLayout, RulesTakeTheWidthTheyAreGiven) {
    TLaidOut page(L"<hr><hr width=100><hr width=100 align=left>");
    std::vector<THorzLine*> rules;
    page.Find<THorzLine>([&](const THorzLine& r) {
        rules.push_back(const_cast<THorzLine*>(&r));
        return false;
    });
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0]->RuleWidth, 380);
    EXPECT_EQ(rules[1]->RuleWidth, 100);
    EXPECT_EQ(rules[1]->RuleX, 10 + 140);
    EXPECT_EQ(rules[2]->RuleX, 10);
}

// A fieldset has its frame unless the page styles its borders; the top
// border runs through the middle of the legend, which is painted inside the
// frame where the content starts, and the content begins below it.
TEST(TreeLayout, AFieldsetFramesItsContentAndSetsTheLegendIntoItsBorder) {
    TLaidOut page(L"<fieldset><legend>Options</legend>inside</fieldset>");
    auto* fieldset = page.Find<TBlock>([](const TBlock& b) { return b.Style->ElemTag == L"fieldset"; });
    ASSERT_NE(fieldset, nullptr);
    EXPECT_EQ(fieldset->MargArray[piBorderLeftStyle], bdsSolid);
    EXPECT_EQ(fieldset->MargArray[piBorderLeftWidth], 1);
    TSection* legend = page.Text(L"Options");
    ASSERT_NE(legend, nullptr);
    const int legendBottom = legend->AnchorY + legend->Lines().Lines.at(0).Height();
    EXPECT_GT(fieldset->ContentTop, legend->AnchorY);  // the border's top
    EXPECT_LT(fieldset->ContentTop, legendBottom);
    EXPECT_GE(page.Text(L"inside")->AnchorY, legendBottom);
    EXPECT_EQ(page.LineX(L"Options"), page.LineX(L"inside"));
    page.Paint();
    for (const auto& drawn : page.Device.Texts)
        if (drawn.Text.starts_with(L"Options")) {
            EXPECT_EQ(drawn.X, page.LineX(L"inside"));
        }

    TLaidOut plain(L"<style>fieldset {border:none}</style><fieldset>x</fieldset>");
    EXPECT_EQ(plain.Find<TBlock>([](const TBlock& b) { return b.Style->ElemTag == L"fieldset"; })
                  ->MargArray[piBorderLeftStyle],
              bdsNone);
}

// After a heading the legend stands below the heading's margin with the
// frame's top border through its middle.
TEST(TreeLayout, AFieldsetAfterAHeadingKeepsTheMarginAndItsLegendOnTheBorder) {
    TLaidOut page(L"<h1>Title</h1><fieldset><legend>Options</legend>inside</fieldset>");
    auto* heading = page.Find<TBlock>([](const TBlock& b) { return b.Style->ElemTag == L"h1"; });
    auto* fieldset = page.Find<TBlock>([](const TBlock& b) { return b.Style->ElemTag == L"fieldset"; });
    TSection* legend = page.Text(L"Options");
    const int legendBottom = legend->AnchorY + legend->Lines().Lines.at(0).Height();
    EXPECT_EQ(legend->AnchorY - page.Text(L"Title")->ContentBottom, 19);  // the heading's bottom margin
    EXPECT_EQ(heading->ContentBottom, fieldset->PaintTop);
    EXPECT_GT(fieldset->ContentTop, legend->AnchorY);
    EXPECT_LT(fieldset->ContentTop, legendBottom);
    EXPECT_GE(page.Text(L"inside")->AnchorY, legendBottom);
}

// The indent of list items is their list's: a left padding the page gives
// the list replaces the default 40 pixels, and a DD indents by its margin.
TEST(TreeLayout, ListIndentsFollowTheirStyles) {
    const struct {
        const wchar_t* html;
        int x;
    } cases[] = {
        {L"<ul><li>a</ul>", 50},
        {L"<ul style=\"margin:0;padding-left:0\"><li>a</ul>", 10},
        {L"<ul style=\"padding-left:20px\"><li>a</ul>", 30},
        {L"<style>ol {padding:0}</style><ol><li>a</ol>", 10},
        {L"<dl><dt>t<dd>a</dl>", 50},
        {L"<dl><dt>t<dd style=\"margin-left:0\">a</dl>", 10},
        {L"<dl><dt>t<dd style=\"padding-left:0\">a</dl>", 50},
    };
    for (const auto& c : cases) EXPECT_EQ(TLaidOut(c.html).LineX(L"a"), c.x) << WideToUtf8(c.html);
}

// CSS vertical-align on a cell, by class or style attribute, places its
// content as VALIGN does; on the row it applies where the cell has no VALIGN.
TEST(TreeLayout, CellsAlignTheirContentByStyle) {
    auto yOf = [](const std::wstring& cell, const std::wstring& row = L"") {
        TLaidOut page(L"<style>.t {vertical-align:top}</style><table><tr" + row + L"><td height=100>tall</td>" + cell +
                      L"x</td></tr></table>");
        return page.Text(L"x")->AnchorY;
    };
    const int top = yOf(L"<td valign=top>");
    EXPECT_LT(top, yOf(L"<td>"));
    EXPECT_EQ(yOf(L"<td style=\"vertical-align:top\">"), top);
    EXPECT_EQ(yOf(L"<td class=t>"), top);
    EXPECT_EQ(yOf(L"<td valign=bottom style=\"vertical-align:top\">"), top);
    EXPECT_EQ(yOf(L"<td>", L" style=\"vertical-align:top\""), top);
    EXPECT_EQ(yOf(L"<td valign=bottom>", L" class=t"), yOf(L"<td valign=bottom>"));
}

// A caption widens its table's block only to the caption's own minimum: a
// long caption wraps at the table's width.
TEST(TreeLayout, ALongCaptionWrapsAtItsTablesWidth) {
    TLaidOut page(L"<table border=1><caption>a caption of many words that would fill a line</caption>"
                  L"<tr><td>cell</td></tr></table>");
    auto* block = page.Find<TTableAndCaptionBlock>([](const TTableAndCaptionBlock&) { return true; });
    ASSERT_NE(block, nullptr);
    EXPECT_LT(block->NewWidth, 100);
    EXPECT_GT(page.Text(L"caption")->Lines().Lines.size(), 1u);
}

// The fieldset's text around its legend runs on in one line.
TEST(TreeLayout, TextAroundALegendStaysInItsLine) {
    TLaidOut page(L"<fieldset>before <legend>L</legend>after</fieldset>");
    EXPECT_NE(page.Text(L"before after"), nullptr);
}

// A fixed block with offsets stands at them from the page's top left, as a
// browser shows the page's start, and takes no room in the flow.
TEST(TreeLayout, AFixedBlockStandsAtItsOffsets) {
    TLaidOut page(L"<p>first</p><div style=\"position:fixed;top:0;left:0\">fixed</div><p>next</p>");
    TLaidOut without(L"<p>first</p><p>next</p>");
    EXPECT_EQ(page.Text(L"fixed")->AnchorY, 0);
    EXPECT_EQ(page.LineX(L"fixed"), 0);
    EXPECT_EQ(page.Text(L"next")->AnchorY, without.Text(L"next")->AnchorY);
}

// A control placed absolutely stands out of the line it is in, which goes
// on unbroken after it.
TEST(TreeLayout, APlacedControlLeavesItsLineWhole) {
    TLaidOut page(L"<p>before<select style=\"position:absolute;left:300px;top:150px\"><option>x</select>after</p>");
    TSection* line = page.Text(L"before");
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->Chars.find(L"after"), std::wstring::npos);
    EXPECT_EQ(line->Lines().Lines.size(), 1u);
}

// Text under visibility: hidden keeps its room and is not drawn, a link too.
TEST(TreeLayout, HiddenInlineTextTakesItsRoomUnseen) {
    TLaidOut page(L"<a href=\"x.htm\" style=\"visibility:hidden\">hidden</a> <span>shown</span>");
    page.Paint();
    std::wstring drawn;
    for (const auto& text : page.Device.Texts) drawn += text.Text + L"|";
    EXPECT_EQ(drawn.find(L"hidden"), std::wstring::npos) << WideToUtf8(drawn);
    EXPECT_NE(drawn.find(L"shown"), std::wstring::npos) << WideToUtf8(drawn);
}

TEST(TreeLayout, LinksAreFoundWhereTheyWereLaidOut) {
    TLaidOut page(L"plain <a href=\"one.htm\">one</a><table><tr><td>cell <a href=\"two.htm\">two</a></td></tr></table>");
    auto linkAt = [&](TSection* section, int chars) {
        const LineRec& line = section->Lines().Lines.at(0);
        ThtLinkHit hit;
        const int x = line.PaintX + chars * page.Device.CharWidth() + 1;
        return page.Document->LinkAtPoint(page.Device, x, line.PaintY + 2, hit) && hit.Link ? hit.Link->Url : L"";
    };
    EXPECT_EQ(linkAt(page.Text(L"plain"), 0), L"");
    EXPECT_EQ(linkAt(page.Text(L"plain"), 6), L"one.htm");
    EXPECT_EQ(linkAt(page.Text(L"cell"), 5), L"two.htm");
    // A cell's HREF, TARGET and TITLE: its link and tip under those of its content.
    TLaidOut cells(L"<table cellspacing=0 cellpadding=0><tr><td href=\"cell.htm\" target=right title=\"Cell tip\" width=100 height=50>"
                   L"c</td><td width=100>other</td></tr></table>");
    const int top = cells.Find<THtmlTable>([](const THtmlTable&) { return true; })->PaintTop;
    const struct {
        int x, y;
        const wchar_t *url, *target, *title;
    } points[] = {
        {10 + 1, top + 1, L"cell.htm", L"right", L"Cell tip"},
        {10 + 99, top + 49, L"cell.htm", L"right", L"Cell tip"},
        {10 + 100, top + 1, L"", L"", L""},
        {10 + 50, top + 50, L"", L"", L""},
    };
    for (const auto& p : points) {
        ThtLinkHit hit;
        cells.Document->LinkAtPoint(cells.Device, p.x, p.y, hit);
        EXPECT_EQ(hit.Link ? hit.Link->Url : L"", p.url) << p.x << "," << p.y - top;
        EXPECT_EQ(hit.Link ? hit.Link->Target : L"", p.target) << p.x;
        EXPECT_EQ(hit.Title, p.title) << p.x;
    }
}

TEST(TreeLayout, PositionedBlocksAndHiddenOverflow) {
    // Absolute: right-aligned within the space its container had; relative:
    // painted moved, laid out in place.
    TLaidOut page(L"<div style=\"position:absolute;right:10px;width:50px\">r</div>"
                  L"<div style=\"position:relative;left:7px;top:3px\">s</div>");
    EXPECT_EQ(page.LineX(L"r"), 380 - 10 - 50);
    EXPECT_EQ(page.Text(L"s")->AnchorY, 5);  // the absolute block takes no room
    page.Paint();
    bool moved = false;
    for (const auto& drawn : page.Device.Texts) moved = moved || (drawn.Text.starts_with(L"s") && drawn.X == 10 + 7);
    EXPECT_TRUE(moved);
    // overflow:hidden clips the content height only with a width above 20.
    for (int width : {20, 21}) {
        TLaidOut clipped(L"<div style=\"overflow:hidden;height:10px;width:" + std::to_wstring(width) +
                         L"px\">many words that wrap</div>");
        auto* block = clipped.Find<TBlock>([](const TBlock& b) { return b.Style->ElemTag == L"div"; });
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->InnerBottom - block->AnchorY == 10, width == 21) << width;
    }
}

// Text sections paint through the section painter: a bordered span broken
// over lines is open where it goes on, and justified lines spread their
// spare pixels over their spaces, all but the last line.
TEST(TreeLayout, InlineBoxesAndJustifiedLinesArePainted) {
    TLaidOut page(L"<div style=\"width:100px\"><span style=\"border:2px solid red;background-color:yellow\">"
                  L"aaaa bbbb cccc dddd</span></div>"
                  L"<p style=\"text-align:justify;width:100px\">one two three four five six</p>");
    page.Paint();
    const auto& borders = page.Device.Borders;
    ASSERT_GE(borders.size(), 2u);
    EXPECT_NE(borders.front().Styles[0], bdsNone);
    EXPECT_EQ(borders.front().Styles[2], bdsNone);
    EXPECT_EQ(borders.back().Styles[0], bdsNone);
    EXPECT_NE(borders.back().Styles[2], bdsNone);
    EXPECT_EQ(borders.front().Outer.left + 2, borders.front().Inner.left);
    EXPECT_EQ(page.Device.Fills.size(), borders.size());  // the background under each piece
    TSection* justified = page.Text(L"one");
    ASSERT_NE(justified, nullptr);
    const auto& lines = justified->Lines().Lines;
    ASSERT_GE(lines.size(), 2u);
    // The spare pixels of every line but the last, and none on the last.
    int expected = 0, spread = 0, lastSpread = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) expected += lines[i].ExtraSpace;
    for (const auto& text : page.Device.Texts) {
        if (text.Y < justified->AnchorY) continue;
        const int sum = std::accumulate(text.Extra.begin(), text.Extra.end(), 0);
        (text.Y >= lines.back().PaintY ? lastSpread : spread) += sum;
    }
    EXPECT_GT(expected, 0);
    EXPECT_EQ(spread, expected);
    EXPECT_EQ(lastSpread, 0);
}

// A relatively positioned block's links are found where they are painted,
// an absolutely positioned one's wherever it was put.
TEST(TreeLayout, PositionedBlocksAreHitWhereTheyArePainted) {
    TLaidOut page(L"<div style=\"position:relative;left:50px\"><a href=\"rel.htm\">rel</a></div>"
                  L"<div style=\"position:absolute;top:300px;left:100px;width:100px\"><a href=\"abs.htm\">abs</a></div>");
    const auto linkAt = [&](int x, int y) {
        ThtLinkHit hit;
        return page.Document->LinkAtPoint(page.Device, x, y, hit) && hit.Link ? hit.Link->Url : L"";
    };
    const LineRec& rel = page.Text(L"rel")->Lines().Lines.at(0);
    EXPECT_EQ(linkAt(rel.PaintX + 50 + 2, rel.PaintY + 2), L"rel.htm");
    EXPECT_EQ(linkAt(rel.PaintX + 2, rel.PaintY + 2), L"");
    const LineRec& abs = page.Text(L"abs")->Lines().Lines.at(0);
    EXPECT_GE(abs.PaintY, 300);
    EXPECT_EQ(linkAt(abs.PaintX + 2, abs.PaintY + 2), L"abs.htm");
}

// A list nested in an item adds no space of its own after it: the next
// item, and what follows the outer list, come as after a flat list.
TEST(TreeLayout, NestedListsLeaveNoGap) {
    TLaidOut nested(L"<ul><li>a<ul><li>b<ul><li>c</ul></ul><li>d</ul><p>after</p>");
    TLaidOut flat(L"<ul><li>a<li>b<li>c<li>d</ul><p>after</p>");
    for (const wchar_t* text : {L"b", L"c", L"d", L"after"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        EXPECT_EQ(nested.Text(text)->AnchorY, flat.Text(text)->AnchorY);
    }
}
