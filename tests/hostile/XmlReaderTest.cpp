// The XML reader under hostile input: a refused file is a parse error with
// a line and a column; an accepted one gives a tree that writes out again,
// and, keeping the file's form, the file's own bytes while nothing changed.
#include "tests/hostile/HostileRun.h"
#include "xml/XmlDom.h"

#include <gtest/gtest.h>

namespace kf::hostile {
namespace {

// The seeds' lines are the mutations' records: one construct per line.
std::vector<TSeed> XmlSeeds() {
    return {
        TextSeed("utf-8.xml",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                 "<!DOCTYPE r [<!ELEMENT r ANY>]>\n"
                 "<r a=\"1\" b='&amp;&#x1F600;&#233;'>\n"
                 "<item id=\"2\">text &lt; &copy;</item>\n"
                 "<!-- comment -->\n"
                 "<![CDATA[ <raw> ]]>\n"
                 "<?pi data?>\n"
                 "<empty/>\n"
                 "</r>\n"),
        TextSeed("latin-1.xml",
                 "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                 "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\n"
                 "<r>caf\xE9</r>\n"),
        TextSeed("shift-jis.xml", "<?xml version=\"1.0\" encoding=\"shift-jis\"?>\n<r>\x93\xFA\x96\x7B</r>\n"),
        // What XML 1.0 allows at the edges: empty instructions, white space
        // in end tags and around "=", names with colons, and what may come
        // before and after the top level element.
        TextSeed("edges.xml",
                 "<?xml version=\"1.0\"?>\n"
                 "<!--before-->\n"
                 "<!DOCTYPE r SYSTEM \"r.dtd\">\n"
                 "<r xmlns:p=\"urn:p\" p:a = '&#x10000;]]&gt;'>\n"
                 "<?p?>\n"
                 "<p:e\tb=\"1\"\n/>\n"
                 "<!-- - -->\n"
                 "</r >\n"
                 "<?after data?>\n"),
        // White space and line ends as references and as they stand, which
        // a reader reads differently.
        TextSeed("white-space.xml",
                 "<r a='&#9;&#10;&#13;' b=\"1\r\n\t2\r\">\r\n"
                 "<t>&#13;&#10;x&#13;\r\ny\rz&#9;</t>\r\n"
                 "</r>\r\n"),
        // A surrogate pair in an attribute and in text, for mutations that
        // split it.
        TSeed("utf-16.xml", std::string("\xFF\xFE<\0r\0 \0a\0=\0\"\0=\xD8\0\xDE\"\0>\0=\xD8\0\xDE<\0/\0r\0>\0", 34)),
    };
}

TEST(Hostile, XmlReader) {
    xml::XmlDocument document;
    RunMutants<xml::EXMLException>(
        "XML reader", XmlSeeds(), RandomMutationCount(40),
        [&](const std::string& bytes) {
            document = xml::NewXmlDocument();
            if (!document->loadFromStream(bytes))
                throw xml::EXMLException(document->lastParseError().code);
        },
        [&](const std::string& bytes, bool refused) {
            if (refused) {
                EXPECT_GE(document->lastParseError().line, 1);
                EXPECT_GE(document->lastParseError().column, 0);
                return;
            }
            // Read keeping its form, what the reader accepted saves as the
            // bytes it read while nothing changed, wherever they read as
            // themselves.
            xml::XmlDocument kept = xml::NewXmlDocument();
            kept->setKeepFileForm(true);
            ASSERT_TRUE(kept->loadFromStream(bytes));
            if (!kept->invalidByte()) EXPECT_EQ(kept->saveToStream(xml::Compact), bytes);
            // The node store takes the edits "Edit XML File" makes on what
            // the reader accepted: every element an attribute, the root a
            // deep copy of itself in place of its first child.
            ASSERT_NO_THROW({
                for (const xml::XmlNode& node : document->selectAll(L"//*")->Items())
                    std::static_pointer_cast<xml::TXMLElement>(node)->setAttribute(L"edited", L"1");
                if (xml::XmlElement root = document->documentElement()) {
                    xml::XmlNode copy = root->cloneNode(true);
                    if (xml::XmlNode first = root->firstChild()) root->replaceChild(copy, first);
                    else root->appendChild(copy);
                }
            });
            // What the reader accepts, it writes as a document it accepts
            // again, and reads as the same values.
            std::wstring markup;
            ASSERT_NO_THROW(markup = document->markup());
            xml::XmlDocument again = xml::NewXmlDocument();
            again->setKeepWhitespace(true);
            EXPECT_TRUE(again->loadFromText(markup)) << again->lastParseError().message;
            EXPECT_EQ(again->markup(), markup);
        });
}

// Large documents cost about their size: every read and query of one runs
// under the watchdog, whose bound only a cost that grows faster reaches.
TEST(Hostile, XmlAtSize) {
    std::string wide = "<r>\n", deep;
    for (int i = 0; i < 300000; ++i) wide += "<a/>\n";
    wide += "</r>\n";
    for (int i = 0; i < xml::kMaxXmlDepth - 1; ++i) deep += "<d>";
    for (int i = 0; i < xml::kMaxXmlDepth - 1; ++i) deep += "</d>";
    struct TCase {
        const char* Label;
        const std::string& Bytes;
        bool KeepWhitespace;
        const wchar_t* Query;
        int Selected;
    } cases[] = {
        {"300,000 elements, white space dropped", wide, false, L"a", 300000},
        {"300,000 elements, white space kept", wide, true, L"a/..", 1},
        {"nesting at the limit", deep, true, L"//d//d", xml::kMaxXmlDepth - 2},
    };
    TWatchdog watchdog(kInputTimeLimit);
    for (const TCase& test : cases) {
        watchdog.Begin(test.Label);
        xml::XmlDocument document = xml::NewXmlDocument();
        document->setKeepWhitespace(test.KeepWhitespace);
        ASSERT_TRUE(document->loadFromStream(test.Bytes)) << test.Label;
        EXPECT_EQ(document->documentElement()->selectAll(test.Query)->length(), test.Selected) << test.Label;
        document.reset();
        watchdog.End();
    }
}

}  // namespace
}  // namespace kf::hostile
