// Style sheets and style attributes read into rules and values.
#include <gtest/gtest.h>

#include "html/StyleList.h"
#include "html/StylePars.h"
#include "html/StyleValues.h"
#include "tests/html/StylePrint.h"

using namespace kf;

namespace {

struct TParsedSheet {
    TStyleList Styles;
    wchar_t End = 0;

    std::vector<std::wstring> Keys() const {
        std::vector<std::wstring> keys;
        for (const auto& [key, rule] : Styles.Rules()) keys.push_back(key);
        return keys;
    }
    TPropValue Value(const wchar_t* key, TPropIndex index) const {
        const TProperties* rule = Styles.Find(key);
        return rule ? rule->Props[index] : TPropValue();
    }
};

void Parse(TParsedSheet& parsed, std::wstring_view sheet, const std::wstring& linkPath = L"") {
    TBuffer buffer(sheet, L"sheet.css");
    ParseStyleTag(parsed.Styles, parsed.End, buffer, linkPath, !linkPath.empty(), false);
}

using Keys = std::vector<std::wstring>;

TEST(StyleParser, SelectorsBecomeRuleKeys) {
    const struct {
        const wchar_t* sheet;
        Keys keys;
    } cases[] = {
        {L"p, h1 {color:red}", {L"h1", L"p"}},
        // Selectors the viewer cannot match are dropped, not cut short;
        // the others of their list stay.
        {L"div + p {color:red}", {}},
        {L"div ~ p {color:red}", {}},
        {L"p[title] {color:red}", {}},
        {L"a[href$=\".pdf\"], h1, input[type=submit] {color:red}", {L"h1"}},
        {L"a[title=\"x,{y\"] p, h2 {color:red}", {L"h2"}},
        {L"li:not(.x), h3 {color:red}", {L"h3"}},
        {L"a#x:hover {color:red} a:hover#x {color:red}", {L"a#x:hover"}},
        {L".b.a {color:red} .a.b {color:red}", {L".a.b"}},
        {L"p.b {color:red}", {L"p.b"}},
        {L"div p {color:red}", {L"p 110div "}},
        {L"div ul > li {color:red}", {L"li 210ul> div "}},
        {L"DIV>P {color:red}", {L"p 110div> "}},
        {L"*.x {color:red}", {L".x"}},
        {L"{color:red} p {color:red}", {L"p"}},
        {L"<!-- p {color:red} -->", {L"p"}},
    };
    for (const auto& c : cases) {
        TParsedSheet parsed;
        Parse(parsed, c.sheet);
        EXPECT_EQ(parsed.Keys(), c.keys) << c.sheet;
        for (const std::wstring& key : c.keys) EXPECT_EQ(parsed.Value(key.c_str(), piColor), TPropValue(clRed)) << key;
    }
}

TEST(StyleParser, AtRulesKeepTheRulesAfterThem) {
    const struct {
        const wchar_t* sheet;
        Keys keys;
    } cases[] = {
        {L"@media print { p {color:red} } h1 {color:red}", {L"h1"}},
        {L"@media screen, print { p {color:red} } h1 {color:red}", {L"h1", L"p"}},
        {L"@media { p {color:red} }", {L"p"}},
        {L"@media print; h1 {color:red}", {L"h1"}},
        {L"@import url(x.css); p {color:red}", {L"p"}},
        {L"@import url('x.css') screen; p {color:red}", {L"p"}},
        {L"@import \"x.css\"; p {color:red}", {L"p"}},
        {L"@font-face { font-family: x } p {color:red}", {L"p"}},
        // A statement at-rule ends at its ";", a block one with its block.
        {L"@charset \"utf-8\"; body{color:red} p{color:red}", {L"body", L"p"}},
        {L"@charset utf-8; p{color:red}", {L"p"}},
        {L"@namespace svg url(\"http://www.w3.org/2000/svg\"); p{color:red}", {L"p"}},
        {L"@page :first { margin: 1in } p{color:red}", {L"p"}},
        {L"@media screen { @font-face { src: url(a;b.ttf) } p {color:red} } h1 {color:red}", {L"h1", L"p"}},
        {L"@media screen { @media all { p {color:red} } } h1 {color:red}", {L"h1", L"p"}},
        {L"/* a */ p /* b */ {color: /* c */ red}", {L"p"}},
    };
    for (const auto& c : cases) {
        TParsedSheet parsed;
        Parse(parsed, c.sheet);
        EXPECT_EQ(parsed.Keys(), c.keys) << c.sheet;
    }
}

TEST(StyleParser, DeclarationsOfOneKeyMergeAndTheLastWins) {
    TParsedSheet parsed;
    Parse(parsed, L"p {color: red; color: blue} p {margin-top: 3px; unknown: 1; font-family: Arial}</style>");
    EXPECT_EQ(parsed.End, L'<') << "a style element ends at its end tag";
    EXPECT_EQ(parsed.Value(L"p", piColor), TPropValue(clBlue));
    EXPECT_EQ(parsed.Value(L"p", piMarginTop), TPropValue(L"3px"));
    EXPECT_EQ(parsed.Value(L"p", piFontFamily), TPropValue(L"arial"));
}

// A value the viewer cannot read leaves the declaration before it standing,
// in a sheet, in a shorthand and in a style attribute.
TEST(StyleParser, UnreadableValuesAreDropped) {
    const struct {
        const wchar_t* sheet;
        TPropIndex index;
        TPropValue value;
    } cases[] = {
        {L"h1{font-size:2em} h1{font-size:2rem}", piFontSize, L"2em"},
        {L"p{margin-left:40px} p{margin-left:3rem}", piMarginLeft, L"40px"},
        {L"p{margin-left:40px; margin-left:calc(1em + 2px)}", piMarginLeft, L"40px"},
        {L"p{width:50%; width:var(--w)}", piWidth, L"50%"},
        {L"p{margin:5px} p{margin:0 2vw}", piMarginLeft, L"5px"},
        {L"p{background-color:red; background-color:var(--bg)}", piBackgroundColor, clRed},
        {L"p{background:red} p{background:linear-gradient(red, blue)}", piBackgroundColor, clRed},
        {L"p{font:12px/1.5 arial} p{font:1.2rem arial}", piFontSize, L"12px"},
        // What the viewer reads stays readable.
        {L"p{margin-left:.5em}", piMarginLeft, L".5em"},
        {L"p{background-image:url(2rem.png)}", piBackgroundImage, L"url(2rem.png)"},
        {L"p{color:rgb(0, 100%, 0)}", piColor, clLime},
        {L"p{font-family:\"2rem Sans\", serif}", piFontFamily, L"\"2rem sans\", serif"},
    };
    for (const auto& c : cases) {
        TParsedSheet parsed;
        Parse(parsed, c.sheet);
        EXPECT_EQ(parsed.Value(L"p", c.index).IsPresent() ? parsed.Value(L"p", c.index) : parsed.Value(L"h1", c.index),
                  c.value)
            << c.sheet;
    }
    TProperties props;
    ParseStyleAttrText(L"margin-left:40px; margin-left:3rem", props);
    EXPECT_EQ(props.Props[piMarginLeft], TPropValue(L"40px"));
}

// A value its property does not accept is dropped as CSS drops it, in a
// rule and in a style attribute; the valid value before it stays.
TEST(StyleParser, InvalidValuesLeaveTheEarlierDeclaration) {
    const struct {
        const wchar_t *valid, *invalid;
        TPropIndex index;
        TPropValue value;
    } cases[] = {
        {L"color:red", L"color:#12", piColor, clRed},
        {L"margin-left:40px", L"margin-left:3 px", piMarginLeft, L"40px"},
        {L"margin:5px", L"margin:0 0 0 xyz", piMarginLeft, L"5px"},
        {L"padding-left:4px", L"padding-left:-5px", piPaddingLeft, L"4px"},
        {L"font-size:20px", L"font-size:big", piFontSize, L"20px"},
        {L"border:1px solid red", L"border:3px solid notacolor", piBorderTopWidth, L"1px"},
        {L"background:#ff0", L"background:#fc0 bogus", piBackgroundColor, clYellow},
        {L"font:italic 12px serif", L"font:bold xyz serif", piFontStyle, L"italic"},
        {L"font-weight:bold", L"font-weight:heavy", piFontWeight, L"bold"},
        {L"text-align:center", L"text-align:middle", piTextAlign, L"center"},
        {L"width:30%", L"width:50 %", piWidth, L"30%"},
        // Valid forms replace the earlier value.
        {L"color:red", L"color:#0f0", piColor, clLime},
        {L"font:italic 12px serif", L"font:bold 14px/2 \"a b\", serif", piFontSize, L"14px"},
        {L"margin-left:1px", L"margin-left:-2em", piMarginLeft, L"-2em"},
        {L"font-weight:bold", L"font-weight:600", piFontWeight, L"600"},
        {L"background:red", L"background:url(a.png) no-repeat 0 50% transparent", piBackgroundColor, clNone},
    };
    for (const auto& c : cases) {
        const std::wstring both = std::wstring(c.valid) + L";" + c.invalid;
        TParsedSheet parsed;
        Parse(parsed, L"p{" + both + L"}");
        EXPECT_EQ(parsed.Value(L"p", c.index), c.value) << c.invalid;
        TProperties props;
        ParseStyleAttrText(both, props);
        EXPECT_EQ(props.Props[c.index], c.value) << c.invalid;
    }
}

TEST(StyleParser, UnterminatedCommentKeepsTheRulesBeforeIt) {
    TParsedSheet parsed;
    EXPECT_THROW(Parse(parsed, L"p {color:red} /* open"), EParseError);
    EXPECT_EQ(parsed.Value(L"p", piColor), TPropValue(clRed));
}

TEST(StyleParser, LinkedSheetAddressesBecomeAbsolute) {
    const struct {
        const wchar_t *linkPath, *sheet, *image;
    } cases[] = {
        {L"http://x.org/css/site.css", L"p {background: url(img/A.png)}", L"url(\"http://x.org/css/img/A.png\")"},
        {L"http://x.org/css/site.css", L"p {background-image: url('../b.png')}", L"url(\"http://x.org/b.png\")"},
        {L"http://x.org/css/site.css", L"p {background-image: url(http://y.org/c.png)}",
         L"url(\"http://y.org/c.png\")"},
        {L"C:\\site\\css", L"p {background-image: url(img/a.png)}", L"url(\"C:\\site\\css\\img\\a.png\")"},
        {L"C:\\site\\css", L"p {background-image: url(D:/b.png)}", L"url(\"D:\\b.png\")"},
    };
    for (const auto& c : cases) {
        TParsedSheet parsed;
        Parse(parsed, c.sheet, c.linkPath);
        EXPECT_EQ(parsed.Value(L"p", piBackgroundImage), TPropValue(c.image)) << c.sheet;
    }
}

TEST(StyleParser, ShorthandsExpand) {
    using Values = std::vector<std::pair<TPropIndex, TPropValue>>;
    const struct {
        const wchar_t* style;
        Values values;
    } cases[] = {
        {L"margin: 1px 2px 3px",
         {{piMarginTop, L"1px"}, {piMarginRight, L"2px"}, {piMarginBottom, L"3px"}, {piMarginLeft, L"2px"}}},
        {L"padding: 4px", {{piPaddingTop, L"4px"}, {piPaddingLeft, L"4px"}}},
        {L"border-width: 1px 2px 3px 4px",
         {{piBorderTopWidth, L"1px"}, {piBorderRightWidth, L"2px"}, {piBorderBottomWidth, L"3px"},
          {piBorderLeftWidth, L"4px"}}},
        {L"font: italic bold 12px/1.5 'Times New Roman'",
         {{piFontStyle, L"italic"}, {piFontWeight, L"bold"}, {piFontSize, L"12px"}, {piLineHeight, L"1.5"},
          {piFontFamily, L"'times new roman'"}, {piFontVariant, L"normal"}}},
        {L"font: 700 10pt Arial, sans-serif",
         {{piFontWeight, L"normal"}, {piFontSize, L"10pt"}, {piFontFamily, L"arial,sans-serif"}}},
        {L"border: 1px solid #f00",
         {{piBorderTopColor, clRed}, {piBorderLeftColor, clRed}, {piBorderTopWidth, L"1px"},
          {piBorderBottomWidth, L"1px"}, {piBorderRightStyle, L"solid"}}},
        {L"border-left: dotted rgb(0, 0, 255)",
         {{piBorderLeftColor, clBlue}, {piBorderLeftWidth, L"medium"}, {piBorderLeftStyle, L"dotted"},
          {piBorderTopStyle, UnsetValue}}},
        {L"background: url(Img/A.png) no-repeat fixed red center top",
         {{piBackgroundColor, clRed}, {piBackgroundImage, L"url(Img/A.png)"}, {piBackgroundRepeat, L"no-repeat"},
          {piBackgroundAttachment, L"fixed"}, {piBackgroundPosition, L"center top "}}},
        {L"background: none", {{piBackgroundColor, clNone}, {piBackgroundImage, L"none"}}},
        {L"list-style: square inside", {{piListStyleType, L"square"}}},
        {L"list-style: none url(dot.gif)", {{piListStyleType, L"none"}, {piListStyleImage, L"url(dot.gif)"}}},
        {L"color: lime; color: bogus; background-color: bogus", {{piColor, clLime}, {piBackgroundColor, TPropValue()}}},
        {L"COLOR = Lime; visibility: hidden; text-transform: uppercase",
         {{piColor, clLime}, {piVisibility, 1}, {piTextTransform, 1}}},
        {L"word-wrap: anything; font-variant: wide", {{piWordWrap, L"normal"}}},
        {L"color: red; /* open", {{piColor, clRed}}},
    };
    for (const auto& c : cases) {
        TProperties props;
        ParseStyleAttrText(c.style, props);
        for (const auto& [index, value] : c.values)
            EXPECT_EQ(props.Props[index], value) << c.style << ": " << PropName(index);
    }
}

}  // namespace
