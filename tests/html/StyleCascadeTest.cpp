// The cascade: which rules reach an element, in what order, and what it
// inherits, through the parser's property stack.
#include <gtest/gtest.h>

#include "html/HtmlPropStack.h"
#include "html/StyleList.h"
#include "html/StylePars.h"
#include "html/StyleValues.h"
#include "tests/html/StylePrint.h"

using namespace kf;

namespace {

const TStyleDefaults kSettings{.FontName = L"Tahoma", .PreFontName = L"Courier New", .FontSize = 12};

struct TDocument {
    explicit TDocument(std::wstring_view sheet, bool quirks = false) : Styles(quirks), Stack((Load(), Styles), quirks) {
        TBuffer buffer(sheet, L"sheet");
        wchar_t end = 0;
        ParseStyleTag(Styles, end, buffer, L"", false, quirks);
    }
    void Load() { Styles.LoadDefaults(kSettings); }
    TProperties& Open(std::wstring tag, std::wstring classes = L"", std::wstring id = L"", std::wstring pseudo = L"",
                      std::shared_ptr<const TProperties> style = nullptr) {
        return *Stack.PushTag({tag, classes, id, pseudo, L""}, style);
    }

    TStyleList Styles;
    THtmlPropStack Stack;
};

TEST(StyleCascade, DescendantAndChildSelectors) {
    const struct {
        const wchar_t* sheet;
        std::vector<const wchar_t*> open;  // the last one is checked
        bool red;
    } cases[] = {
        {L"div > p {color:red}", {L"div", L"p"}, true},
        {L"div > p {color:red}", {L"div", L"span", L"p"}, false},
        {L"div p {color:red}", {L"div", L"span", L"p"}, true},
        {L"p p {color:red}", {L"div", L"p"}, false},
        {L"p p {color:red}", {L"p", L"b", L"p"}, true},
        {L"ul.menu li {color:red}", {L"ul", L"li"}, false},
        {L"div ul > li {color:red}", {L"div", L"ul", L"li"}, true},
        {L"div ul > li {color:red}", {L"ul", L"li"}, false},
        {L"div ul > li {color:red}", {L"div", L"ul", L"ol", L"li"}, false},
    };
    for (const auto& c : cases) {
        TDocument doc(c.sheet);
        TProperties* last = nullptr;
        for (const wchar_t* tag : c.open) last = &doc.Open(tag);
        EXPECT_EQ(last->ReadOwnColor() == clRed, c.red) << c.sheet << " / " << c.open.size() << " elements";
    }
    TDocument classes(L"ul.menu li {color:red}");
    classes.Open(L"ul", L"x.menu");
    EXPECT_EQ(classes.Open(L"li").ReadOwnColor(), clRed) << "an ancestor with more classes matches";
}

TEST(StyleCascade, EachRuleOnceInOrderOfSpecificity) {
    TDocument doc(L"p {color:red; font-size:150%} .a {color:blue} p.b {text-align:right} .b {text-align:center}");
    TProperties& p = doc.Open(L"p", L"a.b");
    EXPECT_EQ(p.ReadOwnColor(), clBlue) << "a class rule beats a tag rule whichever class run found it";
    EXPECT_EQ(p.Props[piTextAlign], TPropValue(L"right"));
    EXPECT_EQ(p.Props[piFontSize], TPropValue(18.0)) << "150% of the inherited 12 points, taken once";

    TDocument quirks(L"td {font-size:150%}", true);
    quirks.Open(L"table");
    quirks.Open(L"tr");
    quirks.Stack.Top().Props[piFontSize] = 20.0;
    EXPECT_EQ(quirks.Open(L"td").Props[piFontSize], TPropValue(18.0)) << "a quirks cell sizes against the default";
}

// Of two rules of equal specificity the later declaration wins, whatever
// kind of selector each is and in whatever order the element names its
// classes; an important declaration beats a more specific normal one, and
// the style attribute's normal ones, and stays against a later normal one
// of its own rule.
TEST(StyleCascade, ImportanceThenSpecificityThenSourceOrder) {
    const struct {
        const wchar_t* sheet;
        std::vector<const wchar_t*> open;  // tag, classes, id; the last element is checked
        TColor color;
    } cases[] = {
        {L".s p {color:red} p.c {color:lime}", {L"div s", L"p c"}, clLime},
        {L"p.c {color:lime} .s p {color:red}", {L"div s", L"p c"}, clRed},
        {L".x2 {color:red} .y2 {color:lime}", {L"p y2.x2"}, clLime},
        {L".x2 {color:red} .y2 {color:lime}", {L"p x2.y2"}, clLime},
        {L".y2 {color:lime} .x2 {color:red}", {L"p y2.x2"}, clRed},
        {L"p {color:lime !important} p.c {color:red}", {L"p c"}, clLime},
        {L"#i {color:red} p {color:lime!important}", {L"p c i"}, clLime},
        {L"p {color:lime !important} p {color:red}", {L"p"}, clLime},
        {L"p {color:red !important} p.c {color:lime !important}", {L"p c"}, clLime},
    };
    for (const auto& c : cases) {
        TDocument doc(c.sheet);
        TProperties* last = nullptr;
        for (std::wstring element : c.open) {
            std::vector<std::wstring> parts(3);
            for (size_t k = 0, at = 0; k < 3 && at <= element.size(); ++k) {
                const size_t space = std::min(element.find(L' ', at), element.size());
                parts[k] = element.substr(at, space - at);
                at = space + 1;
            }
            last = &doc.Open(parts[0], parts[1], parts[2]);
        }
        EXPECT_EQ(last->ReadOwnColor(), c.color) << c.sheet;
    }
    TDocument doc(L"p {color:lime !important}");
    auto style = std::make_shared<TProperties>();
    ParseStyleAttrText(L"color: red", *style);
    EXPECT_EQ(doc.Open(L"p", L"", L"", L"", style).ReadOwnColor(), clLime) << "over the style attribute";
    auto own = std::make_shared<TProperties>();
    ParseStyleAttrText(L"color: lime !important; color: red", *own);
    TDocument plain(L"");
    EXPECT_EQ(plain.Open(L"p", L"", L"", L"", own).ReadOwnColor(), clLime) << "within the style attribute";
}

TEST(StyleCascade, StyleAttributeWinsAndPresentationalAttributesYield) {
    TDocument doc(L"p {color:red; margin-left: 4px}");
    auto style = std::make_shared<TProperties>();
    ParseStyleAttrText(L"color: lime; font-size: 2em", *style);
    TProperties& p = doc.Open(L"p", L"", L"", L"", style);
    EXPECT_EQ(p.ReadOwnColor(), clLime);
    EXPECT_EQ(p.Props[piFontSize], TPropValue(24.0));
    p.SetValueIfUnset(piColor, clBlue);
    p.SetValueIfUnset(piBackgroundColor, clYellow);
    EXPECT_EQ(p.ReadOwnColor(), clLime);
    EXPECT_EQ(p.ReadBackgroundColor(), clYellow);
}

TEST(StyleCascade, Inheritance) {
    TDocument doc(L"div {background-color: red; margin-top: 3px; color: blue} tbody {text-align: right}");
    doc.Open(L"div");
    TProperties& child = doc.Open(L"em");
    EXPECT_EQ(child.Props[piColor], TPropValue(clBlue)) << "colour is inherited";
    EXPECT_FALSE(child.Props[piBackgroundColor].IsPresent()) << "a background is not";
    EXPECT_EQ(child.Props[piMarginTop], TPropValue(UnsetValue));
    EXPECT_FALSE(child.IsSet[piColor]);

    doc.Open(L"span", L"", L"", L"", nullptr).Props[piBackgroundColor] = clRed;
    EXPECT_EQ(doc.Open(L"b").Props[piBackgroundColor], TPropValue(clRed)) << "a span passes on every value";

    doc.Open(L"tbody");
    const TProperties& row = doc.Open(L"tr");
    EXPECT_TRUE(row.IsSet[piTextAlign]) << "a table section passes on what it set";
    EXPECT_EQ(doc.Open(L"table").Props[piWordWrap], TPropValue(L"normal"));
}

TEST(StyleCascade, LinkStates) {
    TDocument doc(L"a {font-weight: bold} :hover {color: lime} :visited {text-decoration: none}");
    doc.Open(L"p");
    TProperties& link = doc.Open(L"a", L"", L"", L"link");
    ASSERT_TRUE(link.HasLinkFonts);
    const TFontInfoArray& fonts = *link.LinkFonts;
    EXPECT_EQ(doc.Stack.Count(), 3) << "the temporary state entries are gone";
    EXPECT_EQ(fonts[lkNormal].Color, clBlue) << "the default link colour";
    EXPECT_EQ(fonts[lkVisited].Color, clPurple);
    EXPECT_EQ(fonts[lkHover].Color, clLime) << ":hover applies to the hover state";
    EXPECT_EQ(fonts[lkVisitedHover].Color, clLime);
    for (const ThtFontInfo& info : fonts) EXPECT_TRUE(info.Style & (1u << fsBold)) << "a rule for a reaches every state";
    EXPECT_TRUE(fonts[lkNormal].Style & (1u << fsUnderline));
    EXPECT_FALSE(fonts[lkVisited].Style & (1u << fsUnderline));
    EXPECT_TRUE(fonts[lkHover].Style & (1u << fsUnderline));

    EXPECT_EQ(doc.Open(L"span").LinkFonts, link.LinkFonts) << "an element that changes no font shares the link's";
    TProperties& inner = doc.Open(L"i");
    ASSERT_TRUE(inner.HasLinkFonts);
    EXPECT_NE(inner.LinkFonts, link.LinkFonts);
    for (const ThtFontInfo& info : *inner.LinkFonts) EXPECT_TRUE(info.Style & (1u << fsItalic));
    for (const ThtFontInfo& info : fonts) EXPECT_FALSE(info.Style & (1u << fsItalic)) << "the link keeps its own";
}

TEST(StyleCascade, LinkColourRulesOfTheList) {
    TDocument doc(L":link {color: red} :visited {color: green}");
    EXPECT_EQ(doc.Styles.Find(L"::hover")->Props[piColor], TPropValue(clGreen));
    EXPECT_EQ(doc.Styles.Find(L"::visited")->Props[piColor], TPropValue(clRed));
    TDocument anchors(L"a {color: lime}");
    EXPECT_EQ(anchors.Styles.Find(L"::link")->Props[piColor], TPropValue(clLime));

    TDocument quirks(L"body {color: red}", true);
    quirks.Open(L"body");
    quirks.Open(L"table");
    quirks.Open(L"tr");
    EXPECT_EQ(quirks.Open(L"td").ReadOwnColor(), clRed) << "quirks tables take the body colour";
}

TEST(StyleCascade, DefaultSheet) {
    TStyleList a, b;
    a.LoadDefaults(kSettings);
    b.LoadDefaults(kSettings);
    b.LoadDefaults(kSettings);
    EXPECT_EQ(a.Count(), b.Count());
    EXPECT_EQ(a.Find(L"h3")->Props[piFontSize], TPropValue(14.0));
    EXPECT_EQ(a.Find(L"kbd")->Props[piFontFamily], TPropValue(L"Courier New"));
    EXPECT_EQ(a.Find(L"strike")->Props[piTextDecoration], TPropValue(L"line-through"));
    EXPECT_EQ(a.Find(L"textarea")->Props[piFontFamily], TPropValue(L"Courier New"));
    EXPECT_EQ(a.Find(L"th")->Props[piFontWeight], TPropValue(L"bold"));
    EXPECT_EQ(a.Find(L"td"), nullptr) << "cell rules are quirks-mode rules";

    TDocument doc(L"");
    doc.Open(L"pre");
    EXPECT_EQ(doc.Open(L"p").Props[piMarginTop], TPropValue(0)) << "a paragraph inside preformatted text";
    EXPECT_EQ(doc.Open(L"code").Props[piFontSize], TPropValue(10.0 * 0.83));
}

TEST(StyleCascade, PoppingMisnestedElements) {
    TDocument doc(L"b {font-weight: bold} i {font-style: italic}");
    doc.Open(L"p");
    doc.Open(L"b");
    TProperties& i = doc.Open(L"i");
    ASSERT_EQ(i.Props[piFontWeight], TPropValue(L"bold"));
    doc.Stack.PopTag(L"u");
    EXPECT_EQ(doc.Stack.Count(), 4) << "closing an element that is not open changes nothing";
    doc.Stack.PopTag(L"b");
    ASSERT_EQ(doc.Stack.Count(), 3);
    const TProperties& renewed = doc.Stack.Top();
    EXPECT_EQ(renewed.ElemTag, L"i");
    EXPECT_EQ(renewed.Props[piFontWeight], TPropValue(L"normal")) << "the closed element's bold goes with it";
    EXPECT_EQ(renewed.Props[piFontStyle], TPropValue(L"italic"));
    EXPECT_EQ(i.Props[piFontWeight], TPropValue(L"bold")) << "what was made under the old entry keeps its values";
    for (int n = 0; n < 5; ++n) doc.Stack.PopTop();
    EXPECT_EQ(doc.Stack.Count(), 1) << "the root stays";
}

}  // namespace
