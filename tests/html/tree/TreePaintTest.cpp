// Pages shown by the viewer under Wine, saved as screenshots for review
// next to the test's fixtures, with pixel probes where geometry is exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "tests/html/ShownViewer.h"
#include "tests/html/paint/Pixels.h"
#include "tests/ui/HeldKeys.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr const char* kPage = R"(<html><body bgcolor="#FFFFF0" style="margin:10px">
<div style="float:right;width:120px;height:70px;background-color:#C0E0FF;border:3px double navy;margin:0 0 4px 6px">a right float</div>
<h3>Tables, lists and boxes</h3>
<table border=4 bordercolor="#FF0000" cellspacing=3 cellpadding=4>
<tr><td rowspan=2 bgcolor="#FFE0E0">two rows</td><td colspan=2 bgcolor="#E0FFE0">two columns</td></tr>
<tr><td>b</td><td>c</td></tr></table>
<ul><li>disc<ul><li>circle<ul><li>square</ul></ul></ul>
<ol type=i start=3><li>third<li>fourth</ol>
<div style="background-color:#FFFFC0;padding:6px;border:2px dashed green">dashed box
<span style="border:1px solid black">x</span></div>
<p style="border-top:4px groove #808080;border-bottom:4px ridge #808080">groove and ridge</p>
<p style="border:3px inset #A0A0A0;background:#F0F0F0">inset</p>
<fieldset><legend>Legend</legend>In a fieldset</fieldset>
<hr width=50%>
)";

class TreePaint : public ShownViewer {
protected:
    void Show(const std::string& html) { ShowViewer(html, 500, 420); }
    void Save(const wchar_t* name) {
        UpdateWindow(viewer.Handle());
        DispatchPendingMessages();
        SaveWindowScreenshot(viewer.Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + name);
    }
};

}  // namespace

TEST_F(TreePaint, APageOfTablesFloatsListsBordersAndBackgrounds) {
    Show(kPage);
    Save(L"html-tree-page.png");
    const auto picture = Picture();
    // The body's colour fills the page; the float's background sits at the
    // right edge inside its 3-pixel border.
    EXPECT_EQ(PixelAt(*picture, 3, 3), static_cast<TColor>(0xF0FFFF));
    EXPECT_EQ(PixelAt(*picture, picture->Width() - 10 - 60, 10 + 30), static_cast<TColor>(0xFFE0C0));
    // The table's 4-pixel frame in BORDERCOLOR.
    bool red = false;
    for (int y = 30; y < 200 && !red; ++y) red = PixelAt(*picture, 11, y) == clRed && PixelAt(*picture, 13, y) == clRed;
    EXPECT_TRUE(red);
}

TEST_F(TreePaint, ALongDocumentScrolls) {
    std::string html = "<body style=\"margin:8px\"><h2>A long document</h2>";
    for (int i = 1; i <= 300; ++i) html += "<p>Paragraph " + std::to_string(i) + " of a long licence text.</p>";
    Show(html);
    SendMessageW(viewer.Handle(), WM_KEYDOWN, VK_NEXT, 0);
    SendMessageW(viewer.Handle(), WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_GT(GetScrollPos(viewer.Handle(), SB_VERT), 0);
    Save(L"html-tree-scrolled.png");
}

// A mark 89,000 pixels below its section's top keeps all of the offset, and
// a new layout at another width returns to it.
TEST_F(TreePaint, AScrollMarkKeepsTheFullOffsetAcrossALayout) {
    Show("<p>top</p><div style=\"height:90000px\">tall</div><p>end</p>");
    {
        test::HeldKeys ctrl{VK_CONTROL};
        SendMessageW(viewer.Handle(), WM_KEYDOWN, VK_END, 0);
    }
    const int position = GetScrollPos(viewer.Handle(), SB_VERT);
    const TScrollMark mark = viewer.GetScrollMark();
    EXPECT_GE(mark.Section, 0);
    EXPECT_GT(mark.Offset, 0xFFFF);
    viewer.SetBounds(0, 0, 480, 420);
    DispatchPendingMessages();
    EXPECT_EQ(GetScrollPos(viewer.Handle(), SB_VERT), position);
}

// A table's BGCOLOR fills its box, the spacing between its cells included.
TEST_F(TreePaint, ATablesBgcolorFillsItsBox) {
    Show("<body style=\"margin:10px\"><table bgcolor=\"#00FF00\" cellspacing=8 width=200><tr><td>cell</td></tr></table>");
    const auto picture = Picture();
    EXPECT_EQ(PixelAt(*picture, 10 + 3, 10 + 3), clLime);
    EXPECT_NE(PixelAt(*picture, 10 + 200 + 5, 10 + 3), clLime);
}

// A rule whose selector the viewer cannot match styles nothing, not every
// element its first part names: on a page with no P after a DIV and no P
// with a TITLE these rules paint no background; a plain P rule does.
TEST_F(TreePaint, SiblingAndAttributeRulesColourNothingWithoutTheirElements) {
    for (const auto& [selector, shows] : {std::pair{"div ~ p", false}, {"p[title]", false}, {"p", true}}) {
        SCOPED_TRACE(selector);
        Show(std::string("<style>") + selector + " {background:#FF0000}</style><p>para</p><div>div</div>");
        EXPECT_EQ(CountPixels(*Picture(), clRed) > 0, shows);
    }
}

namespace {

// The columns of one line of text in a capture of a white page.
struct TInkedLine {
    int Left = -1, Right = -1;  // the outermost inked columns
    int WidestGap = 0;          // of the blank columns between them
};

// The lines of text of a capture, top to bottom: bands of rows with ink.
std::vector<TInkedLine> InkedLines(const TBitmap& shot) {
    std::vector<TInkedLine> lines;
    bool inLine = false;
    std::vector<bool> inked;
    auto finish = [&] {
        TInkedLine line;
        for (int x = 0, gap = 0; x < shot.Width(); ++x) {
            if (!inked[x]) { ++gap; continue; }
            if (line.Left < 0) line.Left = x;
            else line.WidestGap = std::max(line.WidestGap, gap);
            line.Right = x, gap = 0;
        }
        lines.push_back(line);
    };
    for (int y = 0; y < shot.Height(); ++y) {
        bool any = false;
        for (int x = 0; x < shot.Width(); ++x) any = any || PixelAt(shot, x, y) != clWhite;
        if (any && !inLine) inked.assign(shot.Width(), false);
        for (int x = 0; any && x < shot.Width(); ++x) inked[x] = inked[x] || PixelAt(shot, x, y) != clWhite;
        if (!any && inLine) finish();
        inLine = any;
    }
    return lines;
}

}  // namespace

// Arabic joins its letters as it is drawn, narrower than its letters alone:
// a phrase between tags takes the width it is drawn in, so the phrases of a
// paragraph with markup stand a space apart, as the same paragraph without
// markup does, and DIR=RTL puts the text's last pixel at the right margin.
TEST_F(TreePaint, ArabicPhrasesBetweenTagsStandASpaceApart) {
    const std::string words[] = {"\xD9\x86\xD8\xB5", "\xD8\xB9\xD8\xB1\xD9\x8A\xD8\xB6",
                                 "\xD9\x88\xD9\x86\xD8\xB5", "\xD8\xB1\xD8\xA7\xD8\xA8\xD8\xB7",
                                 "\xD8\xA2\xD8\xAE\xD8\xB1"};
    const std::string marked = words[0] + " <b>" + words[1] + "</b> " + words[2] + " <a href=x>" + words[3] + "</a> " +
                               words[4],
                      plain = words[0] + " " + words[1] + " " + words[2] + " " + words[3] + " " + words[4];
    Show("<body bgcolor=white style=\"margin:10px;font-size:20px\"><p dir=rtl>" + marked + "<p dir=rtl>" + plain);
    const auto picture = Picture();
    const std::vector<TInkedLine> lines = InkedLines(*picture);
    ASSERT_EQ(lines.size(), 2u);
    const int width = picture->Width(), margin = 10;
    for (const TInkedLine& line : lines) EXPECT_NEAR(line.Right, width - margin, 3);
    EXPECT_LE(lines[0].WidestGap, lines[1].WidestGap + 2);
}

// Lam and alef join into one glyph; a mark after them belongs to that
// glyph, in every face and style the text may take.
TEST_F(TreePaint, LamAlefWithAMarkIsDrawn) {
    std::string marks;
    auto add = [&](int first, int last) {
        for (int mark = first; mark <= last; ++mark)
            marks += "\xD9\x84\xD8\xA7" + WideToUtf8(std::wstring(1, static_cast<wchar_t>(mark))) + " ";
    };
    add(0x0610, 0x061A), add(0x064B, 0x065F), add(0x0670, 0x0670), add(0x06D6, 0x06DC), add(0x06DF, 0x06E4);
    add(0x06E7, 0x06E8), add(0x06EA, 0x06ED);
    Show("<body bgcolor=white style=\"margin:10px\"><p>" + marks + "<p><b>" + marks + "</b><p><i>" + marks +
         "</i><p><b><i>" + marks + "</i></b>");
    EXPECT_GE(InkedLines(*Picture()).size(), 4u);
}

namespace {

// The pieces of ink of a capture's first line of text: runs of columns
// with ink in the band of rows from its first inked row to the next blank one.
int FirstLinePieces(const TBitmap& shot) {
    auto inked = [&](int x, int y) { return PixelAt(shot, x, y) != clWhite; };
    int top = 0;
    auto rowInked = [&](int y) {
        for (int x = 0; x < shot.Width(); ++x)
            if (inked(x, y)) return true;
        return false;
    };
    while (top < shot.Height() && !rowInked(top)) ++top;
    int bottom = top;
    while (bottom < shot.Height() && rowInked(bottom)) ++bottom;
    int pieces = 0;
    bool before = false;
    for (int x = 0; x < shot.Width(); ++x) {
        bool column = false;
        for (int y = top; y < bottom && !column; ++y) column = inked(x, y);
        pieces += column && !before;
        before = column;
    }
    return pieces;
}

}  // namespace

// A justified Arabic line takes its extra pixels at its spaces and keeps its
// letters joined: its first line shows as many pieces of ink as the same
// line aligned right, only further apart.
TEST_F(TreePaint, AJustifiedArabicLineKeepsItsLettersJoined) {
    std::string words;
    for (int i = 0; i < 12; ++i)
        words += i % 2 ? "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 " : "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xAC\xD9\x85\xD9\x8A\xD9\x84 ";
    int pieces[2] = {};
    for (int justified : {0, 1}) {
        Show(std::string("<body bgcolor=white style=\"margin:10px;font-size:20px\"><p dir=rtl align=") +
             (justified ? "justify" : "right") + " style=\"width:300px\">" + words);
        const auto picture = Picture();
        pieces[justified] = FirstLinePieces(*picture);
    }
    EXPECT_GT(pieces[0], 3);
    EXPECT_EQ(pieces[1], pieces[0]);
}
