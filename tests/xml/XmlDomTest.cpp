// The document model: tree edits keep parent links true, errors carry
// their numbers, and deep trees cost no stack.
#include "tests/xml/XmlTestSupport.h"

namespace kf::xml {
namespace {

using test::Parse;

XmlNode Child(const XmlNode& node, int index) { return node->childNodes()->item(index); }

int ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EXMLException& error) {
        return error.ErrorNumber();
    }
    return -1;
}

TEST(XmlDom, AppendInsertAndRemoveKeepParentLinks) {
    XmlDocument document = Parse(L"<r><a/><b/><c/></r>");
    XmlElement root = document->documentElement();
    XmlNode a = Child(root, 0), b = Child(root, 1), c = Child(root, 2);

    root->appendChild(a);  // already a child: moves to the end
    EXPECT_EQ(root->lastChild(), a);
    EXPECT_EQ(a->previousSibling(), c);
    EXPECT_EQ(a->parentNode(), root);

    root->insertBefore(a, b);
    EXPECT_EQ(root->firstChild(), a);
    EXPECT_EQ(root->childNodes()->length(), 3);

    root->removeChild(b);
    EXPECT_EQ(b->parentNode(), nullptr);
    EXPECT_EQ(b->nextSibling(), nullptr);

    // A list edit detaches as the node operations do.
    root->childNodes()->deleteAt(0);
    EXPECT_EQ(a->parentNode(), nullptr);
    root->removeChild(c);
    EXPECT_FALSE(root->hasChildNodes());
    EXPECT_EQ(root->childNodes()->length(), 0);
}

TEST(XmlDom, ReplaceChildMovesTheNewNodeAndDetachesTheOld) {
    XmlDocument document = Parse(L"<r><old/><other><new/></other></r>");
    XmlElement root = document->documentElement();
    XmlNode old = Child(root, 0), other = Child(root, 1), replacement = Child(other, 0);

    EXPECT_EQ(root->replaceChild(replacement, old), old);
    EXPECT_EQ(old->parentNode(), nullptr);
    EXPECT_EQ(replacement->parentNode(), root);
    EXPECT_FALSE(other->hasChildNodes());
    EXPECT_EQ(root->markup(), L"<r><new/><other/></r>");
}

TEST(XmlDom, ContentTextAndDocumentElementDetachWhatTheyReplace) {
    XmlDocument document = Parse(L"<r><a/>x</r>");
    XmlElement root = document->documentElement();
    XmlNode a = root->firstChild();
    root->setContentText(L"new");
    EXPECT_EQ(a->parentNode(), nullptr);
    EXPECT_EQ(root->markup(), L"<r>new</r>");

    XmlElement other = document->createElement(L"other");
    document->setDocumentElement(other);
    EXPECT_EQ(root->parentNode(), nullptr);
    EXPECT_EQ(other->parentNode(), document);
    EXPECT_EQ(document->documentElement(), other);
}

TEST(XmlDom, AttributesKeepTheirPlaceWhenSetAgain) {
    XmlDocument document = Parse(L"<r a='1' b='2'/>");
    XmlElement root = document->documentElement();
    EXPECT_EQ(root->getAttribute(L"missing"), L"");
    root->setAttribute(L"a", L"3");
    EXPECT_EQ(root->markup(), L"<r a=\"3\" b=\"2\"/>");
    EXPECT_EQ(root->getAttributeNode(L"a")->value(), L"3");
}

TEST(XmlDom, DeepCloneCopiesAttributesAndChildrenWithTheirLinks) {
    XmlDocument document = Parse(L"<r><e k='v'><x/><y>t</y></e></r>");
    XmlNode original = document->documentElement()->firstChild();
    XmlNode clone = original->cloneNode(true);
    EXPECT_EQ(clone->markup(), L"<e k=\"v\"><x/><y>t</y></e>");
    EXPECT_EQ(clone->parentNode(), nullptr);
    EXPECT_EQ(Child(clone, 0)->parentNode(), clone);
    EXPECT_EQ(Child(clone, 0)->nextSibling(), Child(clone, 1));
    EXPECT_EQ(original->cloneNode(false)->markup(), L"<e k=\"v\"/>");

    // A document's clone is a new document that owns its nodes.
    auto copy = std::static_pointer_cast<TXMLDocument>(document->cloneNode(true));
    EXPECT_NE(copy, document);
    EXPECT_EQ(copy->documentElement()->ownerDocument(), copy);
}

TEST(XmlDom, ValuesAreCheckedAndNormalised) {
    XmlDocument document = NewXmlDocument();
    EXPECT_EQ(document->createTextNode(L"a\r\nb\rc")->nodeValue(), L"a\nb\nc");
    EXPECT_EQ(document->createCDATASection(L"a\r\nb")->nodeValue(), L"a\r\nb");
    EXPECT_EQ(ErrorOf([&] { document->createCDATASection(L"a]]>b"); }), 50);
    // A comment that would end early, and leave a file no reader reads.
    for (const wchar_t* comment : {L"a--b", L"a-", L"-"}) {
        EXPECT_EQ(ErrorOf([&] { document->createComment(comment); }), kErrorDoubleHyphen) << comment;
        EXPECT_EQ(ErrorOf([&] { document->createComment(L"a-b")->setNodeValue(comment); }), kErrorDoubleHyphen)
            << comment;
    }
    try {
        document->createProcessingInstruction(L"pi", L"d")->setNodeValue(L"x");
        FAIL();
    } catch (const EXMLException& error) {
        EXPECT_EQ(error.ErrorNumber(), 89);
        EXPECT_EQ(error.DomCode(), 7);
        EXPECT_EQ(error.Message(), L"This operation can not be performed with a Node of type PROCESSING_INSTRUCTION.");
    }
}

TEST(XmlDom, HierarchyErrors) {
    XmlDocument document = Parse(L"<r><a><b/></a></r>");
    XmlElement root = document->documentElement();
    XmlNode a = root->firstChild(), b = a->firstChild();
    XmlDocument other = NewXmlDocument();
    struct TCase {
        const char* Label;
        std::function<void()> Action;
        int Error;
    } cases[] = {
        {"other document", [&] { root->appendChild(other->createElement(L"x")); }, 90},
        {"attribute as child", [&] { root->appendChild(document->createAttribute(L"x")); }, 89},
        {"ancestor below itself", [&] { b->appendChild(root); }, kErrorNodeInsideItself},
        {"itself", [&] { a->appendChild(a); }, kErrorNodeInsideItself},
        {"reference not a child", [&] { root->insertBefore(document->createElement(L"x"), b); }, 0},
        {"remove a non-child", [&] { root->removeChild(b); }, 0},
    };
    for (const TCase& test : cases) EXPECT_EQ(ErrorOf(test.Action), test.Error) << test.Label;
    EXPECT_EQ(root->markup(), L"<r><a><b/></a></r>");
}

TEST(XmlDom, ContentTextTrimsEachPieceUnlessWhitespaceIsKept) {
    XmlDocument document = Parse(L"<r> a <b> b </b><!-- c --></r>");
    EXPECT_EQ(document->contentText(), L" a  b  c ");
    document->setKeepWhitespace(false);
    EXPECT_EQ(document->contentText(), L"abc");
}

TEST(XmlDom, GetElementsByTagNameInDocumentOrderWithoutItself) {
    XmlDocument document = Parse(L"<i><i n='1'><i n='2'/></i><x><i n='3'/></x></i>");
    XmlNodeList found = document->getElementsByTagName(L"i");
    ASSERT_EQ(found->length(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::static_pointer_cast<TXMLElement>(found->item(i))->getAttribute(L"n"), std::to_wstring(i + 1));
}

// Texts of every length read back as they were put in, around the length
// that takes a longer prefix and a chunk's size, between short ones, and
// an element's attributes and text survive the texts stored after them.
TEST(XmlDom, TextsOfEveryLengthReadBackAsTheyWere) {
    XmlDocument document = Parse(L"<r a='v'>t</r>");
    XmlElement root = document->documentElement();
    std::vector<std::pair<XmlNode, std::wstring>> made;
    int seed = 0;
    for (size_t length : {1, 0x7FFF, 2, 0x8000, 3, 0x8001, 40000, 70000, 5, 32766, 32767, 1}) {
        std::wstring text(length, L'x');
        for (wchar_t& ch : text) ch = static_cast<wchar_t>(L'a' + seed++ % 26);
        made.emplace_back(document->createTextNode(text), text);
    }
    for (const auto& [node, text] : made) EXPECT_EQ(node->nodeValue(), text) << text.size();
    EXPECT_EQ(root->markup(), L"<r a=\"v\">t</r>");

    XmlDocument fresh = NewXmlDocument();  // a long text first of all
    const std::wstring longText(70000, L'y');
    XmlNode first = fresh->createTextNode(longText), second = fresh->createTextNode(L"short");
    EXPECT_EQ(first->nodeValue(), longText);
    EXPECT_EQ(second->nodeValue(), L"short");
}

// A chain far deeper than the limit, built bottom up through the model:
// every walk refuses it with the nesting error, and freeing it takes no
// stack.
TEST(XmlDom, WalksRefuseTreesPastTheNestingLimit) {
    XmlDocument document = NewXmlDocument();
    XmlElement top = document->createElement(L"d");
    for (int i = 0; i < 100000; ++i) {
        XmlElement parent = document->createElement(L"d");
        parent->appendChild(top);
        top = parent;
    }
    EXPECT_EQ(ErrorOf([&] { top->markup(); }), kErrorTooDeep);
    EXPECT_EQ(ErrorOf([&] { top->contentText(); }), kErrorTooDeep);
    EXPECT_EQ(ErrorOf([&] { top->cloneNode(true); }), kErrorTooDeep);
    EXPECT_EQ(ErrorOf([&] { top->getElementsByTagName(L"x"); }), kErrorTooDeep);
    top.reset();
}

}  // namespace
}  // namespace kf::xml
