// The XPath subset over one small catalogue.
#include "tests/xml/XmlTestSupport.h"

#include "engine/core/Text.h"
#include "xml/XmlXPath.h"

namespace kf::xml {
namespace {

const wchar_t* kCatalogue =
    L"<shop id='s'>"
    L"<book id='1' lang='en'><title>X</title><item id='i1'/></book>"
    L"<book id='2' lang='de'><title><![CDATA[X]]></title></book>"
    L"<book id='3'><title>Y</title><part><item id='i2'/></part></book>"
    L"text"
    L"</shop>";

// The selected nodes as their ids or names, joined by spaces.
std::wstring Selected(const XmlNode& from, std::wstring_view expression) {
    std::wstring out;
    XmlNodeList found = XPathSelectNodes(from, expression);
    for (const XmlNode& node : found->Items()) {
        std::wstring label = node->nodeType() == ATTRIBUTE_NODE ? L"@" + node->nodeValue() : node->nodeName();
        if (node->nodeType() == ELEMENT_NODE) {
            const std::wstring id = std::static_pointer_cast<TXMLElement>(node)->getAttribute(L"id");
            if (!id.empty()) label += L"#" + id;
        }
        out += (out.empty() ? L"" : L" ") + label;
    }
    return out;
}

TEST(XmlXPath, Selections) {
    XmlDocument document = test::Parse(kCatalogue);
    XmlElement shop = document->documentElement();
    XmlNode third = shop->childNodes()->item(2);
    XmlDocument groups = test::Parse(L"<r><g id='1' k='p'><item id='a'/><item id='b'/></g>"
                                     L"<g id='2' k='q'><item id='c'/><x><item id='d'/></x></g><item id='e'/></r>");
    struct TCase {
        XmlNode From;
        const wchar_t* Expression;
        const wchar_t* Selected;
    } cases[] = {
        {third, L"//item", L"item#i1 item#i2"},
        {shop, L"item", L""},
        {shop, L"book/title[1]", L"title title title"},
        {shop, L"book[2]", L"book#2"},
        {shop, L"book[@lang]", L"book#1 book#2"},
        {shop, L"book[@lang='en']", L"book#1"},
        {shop, L"book[@lang=en]", L"book#1"},
        {shop, L"book[title='X']", L"book#1"},
        {shop, L"book[title]/item", L"item#i1"},
        {shop, L"@id", L"@s"},
        {shop, L".//@id", L"@s @1 @i1 @2 @3 @i2"},
        {third, L"//@id", L"@s @1 @i1 @2 @3 @i2"},
        {shop, L"..", L"#document"},
        {document, L"..", L""},
        {shop, L"*", L"book#1 book#2 book#3"},
        {shop, L"./book[3]/../book[1]", L"book#1"},
        {shop, L"", L""},
        // A position belongs to its step: after "//" as after "/", it counts
        // the candidates of each parent, so //item[1] is the first item of each.
        {groups, L"//item[1]", L"item#a item#c item#d item#e"},
        {groups, L"//item[2]", L"item#b"},
        {groups, L"//g/item[1]", L"item#a item#c"},
        {groups, L"/r/g[2]//item[1]", L"item#c item#d"},
        {groups, L"//@*[2]", L"@p @q"},
        {groups, L"//g[@k='q']//item[1]", L"item#c item#d"},
    };
    for (const TCase& test : cases)
        EXPECT_EQ(Selected(test.From, test.Expression), test.Selected) << WideToUtf8(test.Expression);
    // A node reached from several contexts comes once: a parent of many,
    // and the descendants of nested contexts, walked once.
    EXPECT_EQ(Selected(shop, L"book/.."), L"shop#s");
    XmlDocument nested = test::Parse(L"<a id='1'><a id='2'><b id='x'/><b id='y'/></a><b id='z'/></a>");
    const struct {
        const wchar_t *Expression, *Selected;
    } nestedCases[] = {
        {L"//a//b", L"b#x b#y b#z"},
        {L"//a//b[2]", L"b#y"},
        {L"//a//b[@id='y']", L"b#y"},
        {L"//a/..", L"#document a#1"},
    };
    for (const auto& test : nestedCases)
        EXPECT_EQ(Selected(nested, test.Expression), test.Selected) << WideToUtf8(test.Expression);
}

TEST(XmlXPath, MalformedExpressions) {
    XmlDocument document = test::Parse(kCatalogue);
    struct TCase {
        const wchar_t* Expression;
        const wchar_t* Message;
    } cases[] = {
        {L"/", L"Empty element at position 2"},
        {L"book/", L"Empty element at position 6"},
        {L"a[1", L"Invalid syntax at position 6"},
        {L"a]", L"Invalid syntax at position 2"},
        {L"a[0]", L"Invalid predicate [0]"},
        {L"book[part/item]", L"Invalid syntax at position 18"},  // a step ends at the next "/"
        // XPath beyond the subset is refused, not left to select nothing.
        {L"descendant::book[1]", L"Unsupported step \"descendant::book[1]\" at position 1"},
        {L"(//book)[1]", L"Unsupported step \"(\" at position 1"},
        {L"book/text()", L"Unsupported step \"text()\" at position 6"},
        {L"book[last()]", L"Unsupported step \"last()\" at position 1"},
        {L"book[@id>1]", L"Invalid predicate [@id>1]"},
        // Whether or not a candidate is there to test it on.
        {L"missing[part[0]]", L"Invalid predicate [0]"},
        {L"missing[last()]", L"Unsupported step \"last()\" at position 1"},
        {L"book[1.0]", L"Unsupported step \"1.0\" at position 1"},
        // XPath has no plus sign, and a value is one literal: an "and" or
        // an "or" after it would select nothing where XPath selects.
        {L"book[+1]", L"Unsupported step \"+1\" at position 1"},
        {L"book[@id='1' or @id='2']", L"Invalid predicate [@id='1' or @id='2']"},
        {L"book[title='X' and @lang]", L"Invalid predicate [title='X' and @lang]"},
        {L"book[@lang=en or de]", L"Invalid predicate [@lang=en or de]"},
    };
    for (const TCase& test : cases) {
        try {
            XPathSelectNodes(document->documentElement(), test.Expression);
            ADD_FAILURE() << WideToUtf8(test.Expression);
        } catch (const EXMLXPath& error) {
            EXPECT_EQ(error.Message(), test.Message);
        }
    }
    // Predicates nested without end, over elements that match them all the
    // way down, are refused rather than recursed into.
    std::wstring deep, nested;
    for (int i = 0; i < 200; ++i) deep += L"<a>";
    for (int i = 0; i < 200; ++i) deep += L"</a>";
    for (int i = 0; i < 100000; ++i) nested += L"a[";
    nested += L"a" + std::wstring(100000, L']');
    EXPECT_THROW(XPathSelectNodes(test::Parse(deep), nested), EXMLXPath);
}

}  // namespace
}  // namespace kf::xml
