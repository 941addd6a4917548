// Fonts made from style values, their cache and the family lists.
#include <gtest/gtest.h>

#include "html/HtmlFonts.h"
#include "html/StylePars.h"
#include "html/StyleProperties.h"

using namespace kf;

namespace {

TEST(HtmlFonts, ResolveFontFamily) {
    const TFontNames installed{L"arial", L"times new roman"};
    const struct {
        const wchar_t *list, *face;
    } cases[] = {
        {L"'Foo Bar', Arial", L"Arial"}, {L"serif", L"Times New Roman"}, {L"Foo,,Arial", L""},
        {L"\"times new roman\"", L"times new roman"}, {L"Helvetica, x", L"Arial"}, {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveFontFamily(c.list, installed), c.face) << c.list;
}

// A system without Courier New still shows monospace text in a fixed-pitch face.
TEST(HtmlFonts, MonospaceFallsBackToAnyFixedPitchFace) {
    const TFontNames installed{L"arial", L"dejavu sans mono", L"ocr b"};
    const TFontNames none, fixedPitch{L"dejavu sans mono", L"ocr b"}, unusual{L"ocr b"};
    const struct {
        const wchar_t* list;
        const TFontNames& fixed;
        const wchar_t* face;
    } cases[] = {
        {L"monospace", fixedPitch, L"dejavu sans mono"}, {L"'Courier New', Arial", fixedPitch, L"dejavu sans mono"},
        {L"Courier, monospace", unusual, L"ocr b"},      {L"monospace, Arial", none, L"Arial"},
        {L"Arial, monospace", fixedPitch, L"Arial"},     {L"Tahoma", fixedPitch, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveFontFamily(c.list, installed, c.fixed), c.face) << c.list;
    // A default face the system lacks is never handed to GDI when another is installed.
    EXPECT_EQ(InstalledFace(L"Times New Roman", installed, fixedPitch), L"arial");
    EXPECT_EQ(InstalledFace(L"Arial", installed, fixedPitch), L"Arial");
    EXPECT_EQ(InstalledFace(L"Courier New", installed, fixedPitch), L"dejavu sans mono");
    EXPECT_EQ(InstalledFace(L"Foo", none, none), L"Foo");
}

TEST(HtmlFonts, FontInfoFromStyle) {
    const struct {
        const wchar_t* style;
        TFontStyles expected;
    } cases[] = {
        {L"font-weight: 700", 1u << fsBold},
        {L"font-weight: bold; font-style: oblique", (1u << fsBold) | (1u << fsItalic)},
        {L"font-weight: 500", 0},
        {L"font-weight: normal; text-decoration: line-through", 1u << fsStrikeOut},
        {L"text-decoration: underline", 1u << fsUnderline},
    };
    for (const auto& c : cases) {
        TProperties props;
        ParseStyleAttrText(c.style, props);
        ThtFontInfo info;
        props.FillFontInfo(info);
        EXPECT_EQ(info.Style, c.expected) << c.style;
    }
}

TProperties& Styled(TProperties& props, const wchar_t* face, double size, TColor color) {
    props.DefaultFontName = face;
    props.Props[piFontSize] = size;
    props.Props[piColor] = color;
    return props;
}

TEST(HtmlFonts, MadeFontsShareTheCacheAndKeepTheirColours) {
    TProperties a, b;
    auto fa = Styled(a, L"Tahoma", 12, clRed).MakeFont();
    auto fb = Styled(b, L"Tahoma", 12, clBlue).MakeFont();
    EXPECT_EQ(fa->Color(), clRed);
    EXPECT_EQ(fb->Color(), clBlue);
    EXPECT_EQ(fa->Height(), -16);
    ThtFontInfo info;
    a.FillFontInfo(info);
    const TMyFont* shared = GlobalFontCache().FindFont(info);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Color(), TFont().Color()) << "the cached font is never handed out";
    EXPECT_GT(fa->EmSize, 0);
    EXPECT_EQ(fa->ExSize, fa->EmSize / 2);
    EXPECT_EQ(a.EmSize, fa->EmSize);

    TProperties spaced;
    spaced.Props[piLetterSpacing] = L"0.5em";
    EXPECT_EQ(Styled(spaced, L"Tahoma", 12, clRed).MakeFont()->CharExtra, fa->EmSize / 2);
}

// A symbol face answers a request for the default char set with its own;
// the same request must find that font again rather than make one more
// each time.
TEST(HtmlFonts, CacheMatchesTheCharSetAskedFor) {
    TMyFont symbol;
    symbol.SetName(L"Symbol");
    symbol.SetHeight(FontHeightForSize(11));
    symbol.SetCharset(SYMBOL_CHARSET);
    symbol.RequestedCharSet = DEFAULT_CHARSET;
    ThtFontInfo info;
    info.Name = L"Symbol";
    info.Size = 11;
    EXPECT_TRUE(FontMatches(symbol, info));
    info.CharSet = EASTEUROPE_CHARSET;
    EXPECT_FALSE(FontMatches(symbol, info));
}

}  // namespace
