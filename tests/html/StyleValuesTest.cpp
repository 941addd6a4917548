// Lengths, font sizes and colours as the style values give them.
#include <gtest/gtest.h>

#include "html/StyleColors.h"
#include "html/StyleValues.h"

using namespace kf;

namespace {

// The tables below are written for a 96 pixels-per-inch screen and a 12-point default.
class StyleValues : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ScreenPixelsPerInch(), 96);
        DefaultFontSize = 12;
        SetFontConversion(12);
    }
};

TEST_F(StyleValues, SplitNumberUnit) {
    const struct {
        const wchar_t* text;
        bool ok;
        double value;
        const wchar_t* unit;
    } cases[] = {
        {L"1.5em", true, 1.5, L"em"}, {L"-3px", true, -3, L"px"}, {L"2ex", true, 2, L"ex"},
        {L"12", true, 12, L""},       {L"50 %", true, 50, L"%"},  {L".5in", true, 0.5, L"in"},
        {L"em", false, 0, L""},       {L"", false, 0, L""},      {L"-", false, 0, L""},
    };
    for (const auto& c : cases) {
        double value = 0;
        std::wstring unit;
        EXPECT_EQ(SplitNumberUnit(c.text, value, unit), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
    }
}

TEST_F(StyleValues, ParseLength) {
    const struct {
        const wchar_t* text;
        bool relative;
        int base, em, ex, expected;
    } cases[] = {
        {L"50%", false, 300, 0, 0, 150},  {L"2em", false, 0, 16, 8, 32},   {L"1in", false, 0, 0, 0, 96},
        {L"12pt", false, 0, 0, 0, 16},    {L"1pc", false, 0, 0, 0, 16},    {L"1cm", false, 0, 0, 0, 37},
        {L"3ex", false, 0, 16, 7, 21},    {L"2.9px", false, 0, 0, 0, 2},   {L"-2.9px", false, 0, 0, 0, -2},
        {L"1.5em", false, 0, 15, 7, 22},  {L"3", true, 10, 0, 0, 30},      {L"3", false, 10, 0, 0, 3},
        {L"5furlongs", false, 0, 0, 0, -7}, {L"auto", false, 0, 0, 0, -7}, {L"99999999999px", false, 0, 0, 0, 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLength(c.text, c.relative, c.base, c.em, c.ex, -7), c.expected) << c.text;
}

TEST_F(StyleValues, ParseFontSizeAndSteps) {
    const struct {
        const wchar_t* text;
        bool quirks;
        double base, expected;
    } cases[] = {
        {L"12px", false, 12, 9},          {L"120%", false, 10, 12},         {L"14pt", false, 12, 14},
        {L"1.5em", false, 10, 15},        {L"2ex", false, 10, 10},          {L"larger", false, 12, 14},
        {L"larger", false, 15, 15.0 * 18 / 14}, {L"smaller", false, 13, 13.0 * 10 / 12},
        {L"smaller", false, 8, 8.0 * 8 / 10},   {L"larger", false, 36, 36.0 * 36 / 24},
        {L"xx-small", false, 0, 8},       {L"medium", false, 0, 14},        {L"xx-large", false, 0, 36},
        {L"xx-small", true, 0, 10},       {L"medium", true, 0, 18},         {L"xx-large", true, 0, 36},
        {L"huge", false, 20, 12},         {L"3furlongs", false, 20, 12},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseFontSize(c.text, c.quirks, c.base), c.expected) << c.text << " base " << c.base;
}

TEST_F(StyleValues, ExtractUrl) {
    const struct {
        const wchar_t *value, *url;
    } cases[] = {
        {L"url( 'a b.png' )", L"a b.png"},
        {L"url(\"x.gif\") repeat", L"x.gif"},
        {L"url(img/a.png) no-repeat", L"img/a.png"},
        {L"url(a(1 2).png)", L"a(1 2).png"},
        {L"url('open", L"open"},
        {L"none", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractUrl(TPropValue(c.value)), c.url) << c.value;
    EXPECT_EQ(ExtractUrl(TPropValue(5)), L"");
}

TEST_F(StyleValues, ParseColor) {
    const struct {
        const wchar_t* text;
        bool needHash;
        bool ok;
        TColor color;
    } cases[] = {
        {L"#F0A", false, true, 0xAA00FF},
        {L"f0a", false, true, 0xAA00FF},
        {L"#ff00aa", false, true, 0xAA00FF},
        {L"f0a", true, false, 0},
        {L"Red", true, true, 0x0000FF},
        {L"  red ", false, true, 0x0000FF},
        {L"RED", false, true, 0x0000FF},
        {L"transparent", false, true, clNone},
        {L"crimson", false, true, 0x3C14DC},
        {L"lightGoldenRodYellow", false, true, 0xD2FAFA},
        {L"buttonface", false, true, SystemColor(15)},
        {L"rgb(100%, 20%, 0)", false, true, 0x0033FF},
        {L"rgb(300,-5,7)", false, true, 0x0700FF},
        {L"rgba(0,0,255,0.5)", false, true, 0xFF0000},
        {L"rgb(1,2)", false, false, 0},
        {L"hsl(120, 100%, 50%)", false, true, 0x00FF00},
        {L"hsl(480, 100%, 50%)", false, true, 0x00FF00},
        {L"hsl(-240, 100%, 50%)", false, true, 0x00FF00},
        {L"hsl(0, 0%, 50%)", false, true, 0x808080},
        {L"hsla(240, 100%, 50%, 0.3)", false, true, 0xFF0000},
        {L"#12345", false, true, 0x452301},
        {L"#123456789", false, false, 0},
        {L"bogus", false, false, 0},
        {L"", false, false, 0},
    };
    for (const auto& c : cases) {
        TColor color = 0x7777;
        EXPECT_EQ(ParseColor(c.text, c.needHash, color), c.ok) << c.text;
        EXPECT_EQ(color, c.ok ? c.color : 0x7777) << c.text;
    }
}

TEST_F(StyleValues, ColourMemoryAnswersOnlyTheSameQuestion) {
    TColor color = 0;
    ASSERT_TRUE(ParseColor(L"f0a", false, color));
    EXPECT_FALSE(ParseColor(L"f0a", true, color)) << "a bare number still needs its hash";
    ASSERT_TRUE(ParseColor(L"#102030", false, color));
    SetPaletteRelativeFlag(0x02000000);
    EXPECT_TRUE(ParseColor(L"#102030", false, color));
    EXPECT_EQ(color, 0x02302010) << "the palette flag at the time of the call counts";
    SetPaletteRelativeFlag(0);
    EXPECT_TRUE(ParseColor(L"#102030", false, color));
    EXPECT_EQ(color, 0x302010);
}

}  // namespace
