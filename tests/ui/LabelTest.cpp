#include <gtest/gtest.h>

#include "ui/GdiObject.h"
#include "ui/Label.h"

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

}  // namespace
}  // namespace kf
