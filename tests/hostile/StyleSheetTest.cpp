// The style sheet and style attribute readers under hostile input: a sheet
// is refused only for a comment left open, and every accepted sheet's rules
// go through the cascade; huge and deeply nested sheets end in time.
#include "engine/core/Text.h"
#include "html/HtmlPropStack.h"
#include "html/StyleList.h"
#include "html/StylePars.h"
#include "tests/hostile/HostileRun.h"

#include <gtest/gtest.h>

namespace kf::hostile {
namespace {

// One construct per line: the lines are the mutations' records.
const char kSheet[] =
    "<!--\n"
    "@import url(base.css);\n"
    "@media screen, print { p.note { color: #f0a; margin: 1px 2px } }\n"
    "body { font: italic bold 12px/1.5 'Times New Roman', serif; background: url(bg.png) no-repeat fixed red left top }\n"
    "div ul > li, a#x:hover, .b.a { border: 1px solid rgb(10%, 20, 300); padding: 1em 2ex 3% }\n"
    "/* comment */ h1 { font-size: 150%; list-style: square inside url(\"dot.gif\") }\n"
    "table td { color: hsl(120, 100%, 50%); width: 50%; text-indent: -2em; line-height: 1.2 }\n"
    "@font-face { font-family: x; src: url(x.woff) }\n"
    "p { content: \"a;b}\"; z-index: 3; display: none; background-position: 30% 70% }\n"
    "-->\n";

const char kStyleAttribute[] = "color: red; margin: 1px 2px 3px; font: 700 10pt arial;\nborder-left: dotted blue\n";

// The cascade over the parsed rules, on a small tree that names their selectors.
void Cascade(const TStyleList& styles) {
    THtmlPropStack stack(styles, styles.QuirksLayout);
    stack.PushTag({L"body", L"", L"", L"", L""}, nullptr);
    stack.PushTag({L"div", L"a.b", L"x", L"", L""}, nullptr);
    stack.PushTag({L"ul", L"", L"", L"", L""}, nullptr);
    const TPropsPtr item = stack.PushTag({L"li", L"note", L"", L"", L""}, nullptr);
    stack.PushTag({L"a", L"b.a", L"x", L"link", L""}, item);
    stack.PopTag(L"ul");
    EXPECT_EQ(stack.Count(), 5);
}

TEST(Hostile, StyleSheets) {
    RunMutants<EParseError>(
        "style sheet", {TextSeed("sheet.css", kSheet)}, RandomMutationCount(40),
        [](const std::string& bytes) {
            TStyleList styles;
            styles.LoadDefaults({.FontName = L"Tahoma", .PreFontName = L"Courier New"});
            TBuffer buffer(bytes, L"sheet.css");
            wchar_t end = 0;
            try {
                ParseStyleTag(styles, end, buffer, L"http://x.org/css/a.css", true, false);
            } catch (const EParseError&) {
                Cascade(styles);  // what came before the open comment stays usable
                throw;
            }
            Cascade(styles);
        },
        [](const std::string& bytes, bool refused) {
            if (refused) {
                EXPECT_NE(bytes.find("/*"), std::string::npos) << "refused without an open comment";
            }
        });
}

TEST(Hostile, StyleAttributes) {
    RunMutants<EParseError>(
        "style attribute", {TextSeed("style.txt", kStyleAttribute)}, RandomMutationCount(40),
        [](const std::string& bytes) {
            TProperties props;
            ParseStyleAttrText(Utf8ToWide(bytes), props);
        },
        [](const std::string&, bool refused) { EXPECT_FALSE(refused) << "a style attribute is never refused"; });
}

TEST(Hostile, HugeAndDeeplyNestedSheets) {
    const struct {
        const char* name;
        std::string sheet;
    } cases[] = {
        {"open brackets", "p { color: " + std::string(200000, '(') + " } h1 { color: red }"},
        {"open braces", std::string(200000, '{')},
        {"nested media", [] {
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "@media screen {";
             return s + "p { color: red }";
         }()},
        {"long descendant chain", [] {
             std::string s;
             for (int i = 0; i < 50000; ++i) s += "div ";
             return s + "p { color: red }";
         }()},
        {"many rules", [] {
             std::string s;
             for (int i = 0; i < 5000; ++i) s += "div p.c" + std::to_string(i % 50) + " span { margin: 1px }\n";
             return s;
         }()},
        {"long value", "p { font-family: " + std::string(500000, 'a') + " }"},
        {"unclosed string", "p { content: \"" + std::string(100000, 'x')},
    };
    TWatchdog watchdog(kInputTimeLimit);
    for (const auto& c : cases) {
        watchdog.Begin(c.name);
        TStyleList styles;
        TBuffer buffer(c.sheet, L"huge.css");
        wchar_t end = 0;
        ParseStyleTag(styles, end, buffer, L"", false, false);
        Cascade(styles);
        watchdog.End();
    }
}

}  // namespace
}  // namespace kf::hostile
