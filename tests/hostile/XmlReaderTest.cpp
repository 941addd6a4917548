// The XML reader under hostile input: a refused file is a parse error with
// a line and a column; an accepted one gives a tree that writes out again.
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
        [&](const std::string&, bool refused) {
            if (refused) {
                EXPECT_GE(document->lastParseError().line, 1);
                EXPECT_GE(document->lastParseError().column, 0);
                return;
            }
            EXPECT_NO_THROW(document->markup());
        });
}

}  // namespace
}  // namespace kf::hostile
