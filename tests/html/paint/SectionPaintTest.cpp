// Painting of laid-out text sections: against a recording device with the
// fake font (10 pixels a character, 20 high, descent 5), and once on a
// bitmap with a real font, probed and saved for a reviewer.
#include <gtest/gtest.h>

#include <array>

#include "html/HtmlPaintDevice.h"
#include "html/IndentManager.h"
#include "html/SectionPaint.h"
#include "tests/html/FakePaintDevice.h"
#include "tests/html/paint/Pixels.h"
#include "ui/Bitmap.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

class TRecordingObjects : public ISectionObjects {
public:
    void PlaceObject(const ThtInlineObject& object, int x, int y) override { Placed.push_back({object.Index, x, y}); }
    struct TPlace {
        int Index, X, Y;
    };
    std::vector<TPlace> Placed;
};

std::array<LONG, 4> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A section built from pieces of text, each in its own font; "|" is a soft
// hyphen, "#" a 30 x 40 inline image and "@" a 20 x 20 left float.
struct TPainted {
    std::vector<std::unique_ptr<TMyFont>> fonts;
    TSectionText s;
    TIndentManager indent;
    TRecordingDevice device;
    TSectionPainter painter;
    ThtSectionPaintContext ctx;

    TMyFont& Add(std::wstring_view text, TColor color = clBlack, int subSuper = 0) {
        fonts.push_back(FakeFont(20));
        fonts.back()->SetColor(color);
        s.ChangeFont(fonts.back().get());
        s.Fonts.back().SubSuper = subSuper;
        for (wchar_t ch : text) {
            const int pos = static_cast<int>(s.Text.size());
            if (ch == L'#') s.AddObject({0, false, 30, 40, 2, 1}, pos);
            else if (ch == L'@') s.AddObject({0, false, 20, 20, 0, 0, kAlignLeft}, pos);
            else {
                const wchar_t c = ch == L'|' ? kSoftHyphen : ch;
                s.Append(std::wstring_view(&c, 1), pos);
            }
        }
        return *fonts.back();
    }
    void Arrange(int width, int firstCaret = 0) {
        s.FinishText(static_cast<int>(s.Text.size()));
        indent.Init(0, width);
        indent.PushLeftEdge(0, 0);
        indent.PushRightEdge(width, 0);
        int maxWidth = 0, caret = firstCaret;
        s.Arrange(device, 0, 0, width, indent, maxWidth, caret);
        painter.Rearranged();
    }
    int Paint(RECT clip = {0, 0, 400, 400}, int x = 0) { return painter.Paint(s, device, clip, x, ctx); }
};

TEST(SectionPaint, RunsKeepTheirFontsColoursAndPlaces) {
    TPainted p;
    p.Add(L"ab ");
    p.Add(L"cd ef", clRed);
    p.Arrange(400);
    p.ctx.ScrollTop = 5;
    EXPECT_EQ(p.Paint(), 20);
    ASSERT_EQ(p.device.Joined(), L"ab |cd ef");  // the end space is not drawn
    EXPECT_EQ(p.device.Texts[0].X, 0);
    EXPECT_EQ(p.device.Texts[1].X, 30);
    EXPECT_EQ(p.device.Texts[1].Y, -5);  // top of the cell, scrolled
    EXPECT_EQ(p.device.Texts[0].Color, clBlack);
    EXPECT_EQ(p.device.Texts[1].Color, clRed);
    EXPECT_EQ(p.device.Texts[1].Background, clNone);

    TPainted moved;  // painted further right than it was laid out
    moved.Add(L"ab");
    moved.Arrange(400);
    moved.Paint({0, 0, 400, 400}, 50);
    EXPECT_EQ(moved.device.Texts[0].X, 50);
}

TEST(SectionPaint, SelectionInvertsOnlyTheSelectedCharacters) {
    struct {
        int Start, End;
        TColor Back;
        const wchar_t* Pieces;
        TColor SelectedColor;
    } cases[] = {
        {1, 3, clNone, L"a|bc|d ef", 0xFFFF00},  // inverse of red
        {1, 3, clYellow, L"a|bc|d ef", clYellow},  // the run's background colour
        {3, 1, clNone, L"abcd ef", 0},           // an end before the start selects nothing
        {2, 2, clNone, L"abcd ef", 0},           // empty, no caret: runs are not cut
    };
    for (const auto& c : cases) {
        TPainted p;
        p.Add(L"abcd ef", clRed).BackColor = c.Back;
        p.Arrange(400, 100);
        p.ctx.SelStart = 100 + c.Start, p.ctx.SelEnd = 100 + c.End;
        p.Paint();
        EXPECT_EQ(p.device.Joined(), c.Pieces) << c.Start;
        if (p.device.Texts.size() != 3) continue;
        EXPECT_EQ(p.device.Texts[1].X, 10);
        EXPECT_EQ(p.device.Texts[1].Background, clRed);
        EXPECT_EQ(p.device.Texts[1].Color, c.SelectedColor);
        EXPECT_EQ(p.device.Texts[2].Background, c.Back);
    }
}

// A selection whose characters show in separate places of a line with
// right-to-left text is painted again once, within all those places: a
// drawing for each place drew, and shaped, the whole piece again.
TEST(SectionPaint, ASelectionShownInSeveralPlacesIsDrawnOnce) {
    TPainted p;
    p.Add(L"ab \x05E9\x05DC\x05D5\x05DD cd");
    p.Arrange(400);
    p.ctx.SelStart = 4, p.ctx.SelEnd = 9;  // the word's last three letters, the space and "c"
    p.Paint();
    ASSERT_EQ(p.device.Texts.size(), 2u);
    const auto& clips = p.device.Texts[1].Clip;
    ASSERT_EQ(clips.size(), 2u);
    // The letters at the word's left (30 to 70), the space and "c" right of it.
    EXPECT_EQ(Edges(clips[0]), (std::array<LONG, 4>{30, 0, 60, 20}));
    EXPECT_EQ(Edges(clips[1]), (std::array<LONG, 4>{70, 0, 90, 20}));
}

TEST(SectionPaint, JustifiedLinesSpreadTheirSpacesLikeTheCaret) {
    TPainted p;
    p.Add(L"aa b\xA0" L"c dd eeee");
    p.s.TextAlign = TTextAlign::Justify;
    p.Arrange(95);
    ASSERT_EQ(p.s.Lines.size(), 2u);
    const LineRec& first = p.s.Lines[0];
    ASSERT_GT(first.SpaceCount, 1);
    p.Paint();
    ASSERT_EQ(p.device.Texts.size(), 2u);
    const auto& extra = p.device.Texts[0].Extra;
    int spread = 0, x = 0;
    for (int e : extra) spread += e;
    EXPECT_EQ(spread, first.ExtraSpace);
    // Each character starts where the caret before it stands.
    for (int i = 0; i < first.CharCount - 1; ++i) {
        int cx = 0, cy = 0;
        ASSERT_TRUE(p.s.CaretToPoint(p.device, i, cx, cy));
        EXPECT_EQ(x, cx) << i;
        x += 10 + extra[i];
    }
    EXPECT_TRUE(p.device.Texts[1].Extra.empty());  // the last line is not spread
}

TEST(SectionPaint, SoftHyphenLineEndShowsAHyphen) {
    TPainted p;
    p.Add(L"abc|def|ghi");
    p.Arrange(55);
    p.Paint();
    EXPECT_EQ(p.device.Joined(), L"abc-|def-|ghi");
}

TEST(SectionPaint, InlineBoxOverTwoLinesIsOpenWhereItBreaks) {
    TPainted p;
    p.Add(L"aaa bbb ccc ddd");
    p.Arrange(80);
    ASSERT_EQ(p.s.Lines.size(), 2u);
    ThtInlineBox box{4, 11};  // "bbb ccc"
    box.Style[piBackgroundColor] = clYellow;
    for (int side : {piBorderLeftWidth, piBorderTopWidth, piBorderRightWidth, piBorderBottomWidth})
        box.Style[side] = 2;
    for (int side : {piBorderLeftStyle, piBorderTopStyle, piBorderRightStyle, piBorderBottomStyle})
        box.Style[side] = bdsSolid;
    box.Style[piPaddingLeft] = 3;
    p.ctx.InlineBoxes = {&box, 1};
    p.Paint();
    ASSERT_EQ(p.device.Borders.size(), 2u);
    const auto& a = p.device.Borders[0];
    const auto& b = p.device.Borders[1];
    EXPECT_EQ(Edges(a.Inner), Edges(RECT{40 - 3, 0, 80, 20}));  // padding on the left, open at the right
    EXPECT_EQ(Edges(a.Outer), Edges(RECT{40 - 5, -2, 80, 22}));
    EXPECT_EQ(a.Styles[2], bdsNone);
    EXPECT_EQ(Edges(b.Inner), Edges(RECT{0, 20, 30, 40}));
    EXPECT_EQ(Edges(b.Outer), Edges(RECT{0, 18, 32, 42}));
    EXPECT_EQ(b.Styles[0], bdsNone);
    ASSERT_EQ(p.device.Fills.size(), 2u);
    EXPECT_EQ(p.device.Fills[0].second, clYellow);
    EXPECT_EQ(p.device.Joined(), L"aaa bbb|ccc ddd");

    // Measured once: a scrolled repaint moves the boxes with the text.
    p.device.Borders.clear();
    p.ctx.ScrollTop = 10;
    p.Paint();
    EXPECT_EQ(Edges(p.device.Borders[1].Inner), Edges(RECT{0, 10, 30, 30}));
}

TEST(SectionPaint, PrintedLinesMoveToTheNextPageAndNearWhitePrintsGrey) {
    struct {
        int PageBottom;
        bool Shortened;
        int Lines;       // painted
        int PageBottomAfter;
    } cases[] = {
        {50, false, 2, 40},   // the third line (40..60) crosses: the page ends above it
        {50, true, 3, 50},    // the page end was moved already: painted anyway
        {200, false, 3, 200},
    };
    for (const auto& c : cases) {
        TPainted p;
        p.Add(L"aaa bbb ccc", 0xF0F0FF);
        p.Arrange(40);
        p.ctx.Printing = true;
        p.ctx.PageBottom = c.PageBottom;
        p.ctx.PageShortened = c.Shortened;
        p.Paint({0, 0, 400, 50});
        EXPECT_EQ(static_cast<int>(p.device.Texts.size()), c.Lines) << c.PageBottom;
        EXPECT_EQ(p.ctx.PageBottom, c.PageBottomAfter);
        EXPECT_EQ(p.device.Texts[0].Color, 0x2A0A0A0);
    }
    TPainted tall;  // a line taller than the page is painted where it falls
    tall.Add(L"aaa");
    tall.Arrange(400);
    tall.ctx.Printing = true, tall.ctx.PageBottom = 10, tall.ctx.PrintTableBackground = true;
    tall.Paint({0, 0, 400, 15});
    EXPECT_EQ(tall.device.Joined(), L"aaa");
    EXPECT_EQ(tall.device.Texts[0].Color, clBlack);
}

TEST(SectionPaint, LinesFarOutsideTheClipAreSkipped) {
    TPainted p;
    p.Add(L"aaa bbb ccc ddd eee");
    p.Arrange(40);  // five lines of 20
    p.Paint({0, 100, 400, 120});
    EXPECT_EQ(p.device.Joined(), L"ccc|ddd|eee");  // 40 pixels of slack above, none below; no end spaces
    p.device.Texts.clear();
    EXPECT_EQ(p.Paint({0, 300, 400, 400}), 100);
    EXPECT_TRUE(p.device.Texts.empty());
}

TEST(SectionPaint, ObjectsGoToTheirOwnersAtTheirPlaces) {
    TPainted p;
    p.Add(L"ab#cd@ef");
    p.s.Objects[0].Align = kAlignTop;
    ThtInlineObject control{0, true, 40, 10, 1, 2, kAlignBaseline};
    p.s.AddObject(control, 8);
    TRecordingObjects owner;
    p.ctx.Objects = &owner;
    p.Arrange(400);
    p.ctx.ScrollTop = 3;
    p.Paint();
    ASSERT_EQ(owner.Placed.size(), 3u);
    const LineRec& line = p.s.Lines[0];
    const int cellBottom = line.SpaceBefore + line.TextHeight - 3;
    EXPECT_EQ(owner.Placed[0].X, 20 + 20 + 2);  // after the float's width
    EXPECT_EQ(owner.Placed[0].Y, cellBottom - 20 + 1);  // top: the cell's top plus its space
    EXPECT_EQ(owner.Placed[1].X, p.s.Objects[1].X);     // the float where layout put it
    EXPECT_EQ(owner.Placed[1].Y, p.s.Objects[1].Y - 3);
    EXPECT_EQ(owner.Placed[2].Y, cellBottom - 5 - 10 - 2);  // baseline: above the descent
    EXPECT_EQ(p.device.Joined(), L"ab|cd|ef");
    EXPECT_EQ(p.device.Texts[1].X, 20 + 20 + 34);
}

TEST(SectionPaint, CaretFocusedLinkAndScriptOffsets) {
    TPainted p;
    p.Add(L"ab ");
    p.Add(L"link", clBlue);
    p.Add(L"up", clBlack, kAlignSuper);
    p.Add(L"dn", clBlack, kAlignSub);
    p.Arrange(400);
    p.ctx.ShowCaret = true, p.ctx.Caret = 1, p.ctx.SelStart = p.ctx.SelEnd = 1;
    p.ctx.FocusStart = 3, p.ctx.FocusEnd = 7, p.ctx.ViewerFocused = true;
    p.Paint();
    EXPECT_EQ(p.device.Joined(), L"a|b |link|up|dn");
    ASSERT_EQ(p.device.Fills.size(), 1u);
    EXPECT_EQ(Edges(p.device.Fills[0].first), Edges(RECT{10, 0, 11, 20}));
    ASSERT_EQ(p.device.Focus.size(), 1u);
    EXPECT_EQ(Edges(p.device.Focus[0]), Edges(RECT{30, 0, 71, 20}));
    const int base = p.device.Texts[0].Y;
    EXPECT_EQ(p.device.Texts[3].Y, base - 20 / 3);
    EXPECT_EQ(p.device.Texts[4].Y, base + 5 / 2 + 1);

    p.device.Fills.clear();  // the caret at the section's end
    p.ctx.Caret = static_cast<int>(p.s.Text.size());
    p.ctx.SelStart = p.ctx.SelEnd = p.ctx.Caret;
    p.ctx.ViewerFocused = false;
    p.Paint();
    ASSERT_EQ(p.device.Fills.size(), 1u);
    EXPECT_EQ(p.device.Fills[0].first.left, 120);
    EXPECT_TRUE(p.device.Focus.size() == 1u);
}

// A link's runs show its state together: hovered, visited or both, in the
// colours of its state fonts; a link that is not hovered, and text outside
// links, keep their own colours.
TEST(SectionPaint, ALinksRunsShowItsStateTogether) {
    TFontInfoArray states;
    for (int state = lkNormal; state <= lkVisitedHover; ++state) states[static_cast<size_t>(state)].Color = 0x10 * (state + 1);
    TUrlTarget link, other;
    const struct {
        bool visited, hovered;
        TColor color;
    } cases[] = {
        {false, false, clRed},
        {false, true, 0x30},
        {true, false, 0x20},
        {true, true, 0x40},
    };
    for (const auto& c : cases) {
        TPainted p;
        p.Add(L"ab ");
        p.Add(L"li", clRed);
        p.s.Fonts.back().Link = {&link, &states};
        p.Add(L"nk ", clRed);
        p.s.Fonts.back().Link = {&link, &states};
        p.Add(L"x", clGreen);
        p.s.Fonts.back().Link = {&other, &states};
        p.Arrange(400);
        link.Visited = c.visited;
        p.ctx.HoverLink = c.hovered ? &link : nullptr;
        p.Paint();
        ASSERT_EQ(p.device.Joined(), L"ab |li|nk |x");
        EXPECT_EQ(p.device.Texts[0].Color, clBlack);
        EXPECT_EQ(p.device.Texts[1].Color, c.color);
        EXPECT_EQ(p.device.Texts[2].Color, c.color);
        EXPECT_EQ(p.device.Texts[3].Color, clGreen);
    }
}

// A 200 x 40 white bitmap with one section painted by GDI.
TEST(SectionPaint, PaintsOnABitmapWithARealFont) {
    TBitmap bitmap(200, 40);
    ThtGdiPaintDevice gdi(bitmap.Canvas());
    gdi.FillRect({0, 0, 200, 40}, clWhite);
    TMyFont font;
    font.SetName(L"Tahoma");
    font.SetHeight(-16);
    font.SetColor(clBlue);
    TSectionText s;
    s.ChangeFont(&font);
    s.Append(L"Selected words here", 0);
    s.FinishText(19);
    TIndentManager indent;
    indent.Init(0, 200);
    indent.PushLeftEdge(0, 0);
    indent.PushRightEdge(200, 0);
    int maxWidth = 0, caret = 0;
    s.Arrange(gdi, 4, 4, 192, indent, maxWidth, caret);
    ThtSectionPaintContext ctx;
    ctx.SelStart = 0, ctx.SelEnd = 8;
    TSectionPainter painter;
    painter.Paint(s, gdi, {0, 0, 200, 40}, 4, ctx);
    SaveCapture(bitmap, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\section-paint.png");

    auto at = [&](int x, int y) { return PixelAt(bitmap, x, y); };
    int cx = 0, cy = 0;
    ASSERT_TRUE(s.CaretToPoint(gdi, 8, cx, cy));
    const int bottom = 4 + s.Lines[0].TextHeight;
    int selectedBlue = 0, selectedGlyphs = 0, restWhite = 0, restGlyphs = 0;
    for (int y = 4; y < bottom; ++y)
        for (int x = 4; x < 196; ++x) {
            const TColor c = at(x, y);
            if (x < cx - 1) c == clBlue ? ++selectedBlue : ++selectedGlyphs;
            if (x > cx + 1) c == clWhite ? ++restWhite : ++restGlyphs;
        }
    EXPECT_GT(selectedBlue, selectedGlyphs);  // the text colour behind the selection
    EXPECT_GT(selectedGlyphs, 20);           // glyphs in the inverse colour
    EXPECT_GT(restWhite, restGlyphs);        // the rest transparent on white
    EXPECT_GT(restGlyphs, 20);
    for (int x = 0; x < 200; ++x) EXPECT_EQ(at(x, bottom + 2), clWhite) << x;
}

}  // namespace
