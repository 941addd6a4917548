// Writing: the three output formats byte for byte, escaping, the output
// encoding, and round trips of files in several encodings.
#include "tests/xml/XmlTestSupport.h"

#include "engine/core/Text.h"

namespace kf::xml {
namespace {

using test::FixturePath;
using test::Parse;
using test::ParseBytes;

// An xml declaration, then root holding a (holding an empty b) and c
// (holding the text t).
XmlDocument Example() {
    XmlDocument document = NewXmlDocument();
    document->appendChild(document->createProcessingInstruction(L"xml", L"version=\"1.0\" encoding=\"utf-8\""));
    XmlElement root = document->createElement(L"root");
    document->appendChild(root);
    XmlElement a = document->createElement(L"a");
    root->appendChild(a);
    a->appendChild(document->createElement(L"b"));
    XmlElement c = document->createElement(L"c");
    root->appendChild(c);
    c->setContentText(L"t");
    return document;
}

TEST(XmlWriter, OutputFormatsMatchTheGoldenFiles) {
    struct TCase {
        TOutputFormat Format;
        const wchar_t* Golden;
    } cases[] = {
        {Compact, L"example-compact.xml"},
        {LineBreaks, L"example-linebreaks.xml"},
        {Indented, L"example-indented.xml"},
    };
    for (const TCase& test : cases) {
        const std::string golden = test::ReadBytes(FixturePath(test.Golden));
        EXPECT_EQ(Example()->saveToStream(test.Format), golden) << WideToUtf8(test.Golden);
        // Read back without its line breaks, it writes the same bytes.
        EXPECT_EQ(ParseBytes(golden, false)->saveToStream(test.Format), golden) << WideToUtf8(test.Golden);
    }
}

TEST(XmlWriter, LineBreaksAroundKeptWhitespaceAndComments) {
    const std::wstring input = L"<a>\n<b/>\n</a>\n";
    EXPECT_EQ(Parse(input)->saveToStream(LineBreaks), "<a>\r\n\r\n<b/>\r\n\r\n</a>\r\n");
    EXPECT_EQ(Parse(input, false)->saveToStream(LineBreaks), "<a>\r\n<b/>\r\n</a>\r\n");
    EXPECT_EQ(Parse(L"<!--c--><a/>")->saveToStream(LineBreaks), "\r\n<!--c-->\r\n<a/>");
    // markup is compact whatever a save used.
    EXPECT_EQ(Parse(input, false)->documentElement()->markup(), L"<a><b/></a>");
}

TEST(XmlWriter, EscapesTextAndAttributeValues) {
    XmlDocument document = Parse(L"<a v='&quot;&amp;&lt;'>it's &gt;\nnext</a>");
    EXPECT_EQ(document->saveToStream(Compact), "<a v=\"&quot;&amp;&lt;\">it&apos;s &gt;\r\nnext</a>");
}

// What a reader would read as something else, an attribute value's TAB, LF
// and CR and a text's CR, is written as a reference, whether it was read
// as one or a script put it in; a text's LF is a line break of the file.
TEST(XmlWriter, WritesWhatAReaderWouldNormaliseAsReferences) {
    XmlDocument document = Parse(L"<a v='&#9;&#10;&#13;'>x&#13;y\t\nz&#13;&#10;</a>");
    document->documentElement()->setAttribute(L"w", L"1\r\n2");
    EXPECT_EQ(document->saveToStream(Compact),
              "<a v=\"&#9;&#10;&#13;\" w=\"1&#13;&#10;2\">x&#13;y\t\r\nz&#13;\r\n</a>");
}

// What XML cannot hold at all, a control character or half a surrogate
// pair that a script put into a node, fails the save, whatever the node
// and the encoding: a file that no reader accepts is not written.
TEST(XmlWriter, RefusesCharactersNoXmlHolds) {
    test::TempDir dir;
    const std::wstring file = dir / L"kept.xml";
    const std::wstring_view values[] = {L"a\x0001", L"\xD800", L"x\xDC00", L"\xFFFF"};
    for (const std::wstring_view value : values) {
        for (const wchar_t* encoding : {L"utf-8", L"utf-16", L"iso-8859-1"}) {
            XmlDocument document = Parse(std::wstring(L"<?xml version=\"1.0\" encoding=\"") + encoding + L"\"?><a/>");
            XmlElement root = document->documentElement();
            root->setContentText(value);
            test::WriteBytes(file, "old");
            EXPECT_THROW(document->saveToFile(file, Compact), EEngineError) << encoding;
            root->setContentText(L"");
            root->setAttribute(L"v", value);
            EXPECT_THROW(document->saveToFile(file, Compact), EEngineError) << encoding;
            EXPECT_EQ(test::ReadBytes(file), "old");
        }
    }
    XmlDocument document = Parse(L"<a/>");
    document->documentElement()->appendChild(document->createComment(L"\x001B"));
    EXPECT_THROW(document->markup(), EEngineError);
}

// The declaration, not the last instruction, names the output encoding,
// and characters it lacks are written as references where markup allows.
TEST(XmlWriter, EncodingFromTheDeclaration) {
    XmlDocument document =
        Parse(L"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a t='\u20AC'>\u00E9\u20AC\U0001F600</a><?pi x?>");
    EXPECT_EQ(document->saveToStream(Compact),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a t=\"&#x20AC;\">\xE9&#x20AC;&#x1F600;</a><?pi x?>");
    const std::string saved = document->saveToStream(Compact);
    EXPECT_EQ(ParseBytes(saved)->documentElement()->contentText(), L"\u00E9\u20AC\U0001F600");

    // A comment cannot hold a reference: the save fails and the file stays.
    document->documentElement()->appendChild(document->createComment(L"\u20AC"));
    test::TempDir dir;
    const std::wstring file = dir / L"kept.xml";
    test::WriteBytes(file, "old");
    EXPECT_THROW(document->saveToFile(file, Compact), EEngineError);
    EXPECT_EQ(test::ReadBytes(file), "old");
}

TEST(XmlWriter, FilesRoundTripInTheirEncodings) {
    const std::string utf32Text = [] {
        std::string out("\xFF\xFE\0\0", 4);
        for (char32_t ch : std::u32string(U"<?xml version=\"1.0\" encoding=\"utf-32\"?><a>\U0001F600</a>"))
            for (int i = 0; i < 4; ++i) out += static_cast<char>((ch >> (8 * i)) & 0xFF);
        return out;
    }();
    struct TCase {
        const char* Label;
        std::string Bytes;
        std::wstring Text;
        unsigned CodePage = 0;  // one the system may lack
    } cases[] = {
        {"emoji in utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a e=\"\xF0\x9F\x98\x80\">\xF0\x9F\x98\x80</a>",
         L"\U0001F600"},
        {"latin-1 with a stylesheet",
         "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>"
         "<a>caf\xE9</a>",
         L"caf\u00E9"},
        {"shift-jis", "<?xml version=\"1.0\" encoding=\"shift-jis\"?><a>\x93\xFA\x96\x7B\x8C\xEA</a>",
         L"\u65E5\u672C\u8A9E"},
        {"iso-2022-jp", "<?xml version=\"1.0\" encoding=\"iso-2022-jp\"?><a>\x1B$BF|K\\8l\x1B(B</a>",
         L"\u65E5\u672C\u8A9E", 50220},
        {"utf-32", utf32Text, L"\U0001F600"},
    };
    test::TempDir dir;
    for (const TCase& test : cases) {
        if (test.CodePage && !SystemConvertsCodePage(test.CodePage)) continue;  // refused as the reader tests show
        const std::wstring file = dir / L"round.xml";
        test::WriteBytes(file, test.Bytes);
        XmlDocument document = NewXmlDocument();
        ASSERT_TRUE(document->loadFromFile(file)) << test.Label;
        EXPECT_EQ(document->documentElement()->contentText(), test.Text) << test.Label;
        document->saveToFile(file, Compact);
        EXPECT_EQ(test::ReadBytes(file), test.Bytes) << test.Label;
    }
}

TEST(XmlWriter, UnicodeOutputsAndMarks) {
    XmlDocument document = Parse(L"<?xml version=\"1.0\" encoding=\"utf-16\"?><a>\U0001F600</a>");
    const std::string utf16 = document->saveToStream(Compact);
    EXPECT_EQ(utf16.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    // UTF-8 is written in its standard four-byte form, never as CESU-8.
    EXPECT_EQ(Parse(L"<a>\U0001F600</a>")->saveToStream(Compact), "<a>\xF0\x9F\x98\x80</a>");
}

}  // namespace
}  // namespace kf::xml
