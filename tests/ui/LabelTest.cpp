#include <gtest/gtest.h>

#include <array>

#include "tests/ui/FormFixtures.h"
#include "ui/Bitmap.h"
#include "ui/ClassRegistry.h"
#include "ui/Form.h"
#include "ui/GdiObject.h"
#include "ui/Label.h"
#include "ui/StdClasses.h"

namespace kf {
namespace {

TEST(Label, WrappedEllipsisCutsAtWordsUntilItFits) {
    TScreenDC screen;
    TCanvas canvas(screen.Get());
    int line = canvas.TextExtent(L"0").cy;
    const std::wstring text = L"alpha beta gamma delta epsilon zeta";
    const struct {
        int Width, Height;
        bool Cut;
    } cases[] = {{60, line, true}, {80, line * 2, true}, {1000, line, false}};
    for (const auto& c : cases) {
        RECT r{0, 0, c.Width, c.Height};
        std::wstring fitted = FitWithEllipsis(canvas, text, r, DT_WORDBREAK, c.Height);
        ASSERT_TRUE(fitted.ends_with(L"...")) << c.Width;
        std::wstring kept = fitted.substr(0, fitted.size() - 3);
        EXPECT_EQ(kept.size() < text.size(), c.Cut) << c.Width;
        EXPECT_TRUE(text.starts_with(kept));
        // Cut before a blank, never inside a word that still fits.
        if (c.Cut) {
            EXPECT_EQ(text[kept.size()], L' ');
        }
        RECT measured{0, 0, c.Width, c.Height};
        canvas.DrawText(fitted, measured, DT_WORDBREAK | DT_CALCRECT);
        EXPECT_LE(measured.bottom, std::max(c.Height, line));
    }
    RECT any{0, 0, 60, line};
    EXPECT_EQ(FitWithEllipsis(canvas, L"", any, DT_WORDBREAK, line), L"");
}

// The rightmost column of Rows [top, bottom) of Picture with a dark pixel
// (the black text on the light face), plus one; 0 for none.
int InkRight(const TBitmap& picture, int top, int bottom) {
    for (int x = picture.Width() - 1; x >= 0; --x)
        for (int y = top; y < bottom; ++y) {
            const uint32_t pixel = picture.ScanLine(y)[x];
            if ((pixel & 0xFF) + (pixel >> 8 & 0xFF) + (pixel >> 16 & 0xFF) < 3 * 160) return x + 1;
        }
    return 0;
}

// A label sized to its caption shows the whole caption as it is drawn on
// its form: it ends where the same caption in a label wide enough ends,
// and within the label. Under Wine the face that stands in for Tahoma
// draws a "w" wider than it measures it; an italic leans out.
TEST(Label, SizedToItsCaptionShowsAllOfItAsDrawn) {
    RegisterStandardClasses();
    for (const char* style : {"[]", "[fsItalic]"}) {
        SCOPED_TRACE(style);
        TForm form(nullptr);
        const std::string caption = "'Please wait while the files are downloaded and installed, www.'";
        test::ReadFormFixture(form, std::string("object F: TForm\n  ClientWidth = 700\n  ClientHeight = 80\n"
                                                "  Font.Name = 'Tahoma'\n  Font.Height = -11\n  Font.Style = ") +
                                        style + "\n  object Sized: TLabel\n    Left = 10\n    Top = 10\n    Caption = " +
                                        caption + "\n  end\n  object Wide: TLabel\n    Left = 10\n    Top = 40\n"
                                        "    Width = 680\n    AutoSize = False\n    Caption = " + caption + "\n  end\nend\n");
        auto& sized = test::FindAs<TLabel>(form, L"Sized");
        form.Show();
        TBitmap picture(700, 80);
        const auto dc = reinterpret_cast<WPARAM>(picture.Canvas().Handle());
        SendMessageW(form.Handle(), WM_ERASEBKGND, dc, 0);
        SendMessageW(form.Handle(), WM_PRINTCLIENT, dc, PRF_CLIENT);
        GdiFlush();
        const int shown = InkRight(picture, 10, 10 + sized.Height());
        EXPECT_EQ(shown, InkRight(picture, 40, 40 + sized.Height()));
        EXPECT_LE(shown, sized.Left() + sized.Width());
    }
}

// A static text sizes to its caption as a label does (its border outside
// the text), when read from its file and when its caption or font changes
// later; with AutoSize off it keeps the bounds it is given.
// Left, top, width and height, as the page file gives them.
std::array<int, 4> Bounds(const TControl& control) {
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

TEST(StaticText, AutoSizeTakesTheCaptionsSizeOrKeepsTheBounds) {
    RegisterStandardClasses();
    TForm form(nullptr);
    test::ReadFormFixture(form, "object F: TForm\n  Font.Name = 'Tahoma'\n  Font.Height = -11\n"
                                "  object Twin: TLabel\n    Caption = 'Please wait, www'\n  end\n"
                                "  object Sized: TStaticText\n    Left = 10\n    Top = 20\n    Width = 300\n"
                                "    Height = 40\n    Caption = 'Please wait, www'\n  end\n"
                                "  object Bordered: TStaticText\n    Left = 10\n    Top = 70\n    Width = 300\n"
                                "    Height = 40\n    BorderStyle = sbsSingle\n    Caption = 'Please wait, www'\n  end\n"
                                "  object Kept: TStaticText\n    Left = 10\n    Top = 120\n    Width = 300\n"
                                "    Height = 40\n    AutoSize = False\n    Caption = 'Please wait, www'\n  end\nend\n");
    auto& twin = test::FindAs<TLabel>(form, L"Twin");
    auto& sized = test::FindAs<TStaticText>(form, L"Sized");
    auto& bordered = test::FindAs<TStaticText>(form, L"Bordered");
    auto& kept = test::FindAs<TStaticText>(form, L"Kept");
    ASSERT_LT(twin.Width(), 300);
    EXPECT_EQ(Bounds(sized), (std::array<int, 4>{10, 20, twin.Width(), twin.Height()}));
    EXPECT_EQ(bordered.Width(), twin.Width() + 2 * GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(bordered.Height(), twin.Height() + 2 * GetSystemMetrics(SM_CYBORDER));
    EXPECT_EQ(Bounds(kept), (std::array<int, 4>{10, 120, 300, 40}));

    for (TControl* control : std::initializer_list<TControl*>{&twin, &sized, &kept}) control->SetText(L"Done");
    EXPECT_EQ(sized.Width(), twin.Width());
    EXPECT_EQ(Bounds(kept), (std::array<int, 4>{10, 120, 300, 40}));
    twin.Font().SetHeight(-20);
    sized.Font().SetHeight(-20);
    EXPECT_EQ(sized.Height(), twin.Height());
    EXPECT_EQ(sized.Width(), twin.Width());
    // Turned off, the bounds stay as they are; turned on, they follow again.
    sized.SetAutoSize(false);
    sized.SetText(L"Please wait while the files are downloaded");
    EXPECT_EQ(sized.Width(), twin.Width());
    sized.SetAutoSize(true);
    EXPECT_GT(sized.Width(), twin.Width());
}

}  // namespace
}  // namespace kf
