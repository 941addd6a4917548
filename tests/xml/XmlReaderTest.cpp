// Reading: the reader's forgiving rules, its errors with line and column,
// the encodings, and hostile input.
#include "tests/xml/XmlTestSupport.h"

#include "engine/core/Text.h"

#include <span>

namespace kf::xml {
namespace {

using namespace std::literals;
using test::Parse;
using test::ParseBytes;

struct TLoadError {
    int Code = -1;
    std::wstring Message;
    int Line = 0, Column = 0;
};

TLoadError LoadError(std::wstring_view text) {
    XmlDocument document = NewXmlDocument();
    if (document->loadFromText(text)) return {};
    const TXMLParseError& error = document->lastParseError();
    return {error.code, error.message, error.line, error.column};
}

// An input the reader refuses, with the error it gives.
struct TRefusal {
    std::wstring_view Input;
    int Code;
    const wchar_t* Message;  // checked when given
};

void ExpectRefusals(std::span<const TRefusal> cases) {
    for (const TRefusal& test : cases) {
        TLoadError error = LoadError(test.Input);
        EXPECT_EQ(error.Code, test.Code) << WideToUtf8(test.Input);
        if (test.Message) {
            EXPECT_EQ(error.Message, test.Message) << WideToUtf8(test.Input);
        }
    }
}

TEST(XmlReader, ErrorsOfTheReaderAndTheReferences) {
    const TRefusal cases[] = {
        {L"<a>x</a b>", 67, L"End tag a b does not match the start tag a."},
        {L"</a>", 67, L"End tag a does not match the start tag #document."},
        {L"<a>&#X41;</a>", 19, nullptr},
        {L"<a>&#x110000;</a>", 36, nullptr},
        {L"<a>&#1114112;</a>", 36, nullptr},
        {L"<a>&#0;</a>", 36, nullptr},
        {L"<a>&#xD800;</a>", 36, nullptr},
        {L"<a>&#12a;</a>", 34, nullptr},
        {L"<a>&#x1g;</a>", 35, nullptr},
        {L"<a>&Copy;</a>", 92, L"Reference to undefined entity Copy."},
        {L"<a>&amp</a>", 18, nullptr},
        {L"<a>& amp;</a>", 24, nullptr},
        {L"", 46, nullptr},
        {L"<a>", 41, L"The following tags were not closed: a."},
        {L"<a><b>", 41, L"The following tags were not closed: a, b."},
        {L"<a b='1' c ></a>", 4, nullptr},
        {L"<a b=1/>", 7, nullptr},
        {L"<a b='<'/>", 11, nullptr},
        {L"<a/ >", 24, nullptr},
        {L"<a/x>", 15, nullptr},
        {L"<a b", 52, nullptr},
        {L"<1/>", 9, nullptr},
        {L"<a><?xml version='1.0'?></a>", 45, nullptr},
        {L"<a><!x></a>", kErrorInvalidNode, nullptr},
        // A declared entity is never expanded, nor an external one fetched.
        {L"<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///c:/boot.ini\">]><a>&x;</a>", 92, nullptr},
    };
    ExpectRefusals(cases);
}

// What XML 1.0 does not allow is refused with the reason, wherever in the
// document it stands; the reasons name what was wrong.
TEST(XmlReader, RefusesWhatIsNotWellFormed) {
    const TRefusal cases[] = {
        {L"<a>1</a><b>2</b>", kErrorSecondRoot,
         L"Only one top level element is allowed; a second one, b, follows the first."},
        {L"<a/><a/>", kErrorSecondRoot, nullptr},
        {L"<a>x\0y</a>"sv, kErrorInvalidCharacter, L"The character &#x0; is not allowed in an XML document."},
        {L"<a b='\xD800'/>", kErrorInvalidCharacter, L"The character &#xD800; is not allowed in an XML document."},
        {L"<a b='\xDC00x'/>", kErrorInvalidCharacter, nullptr},
        {L"<a>\xD83D</a>", kErrorInvalidCharacter, nullptr},
        {L"<a>\x0001</a>", kErrorInvalidCharacter, nullptr},
        {L"<a>\xFFFE</a>", kErrorInvalidCharacter, nullptr},
        {L"<!--\x001B--><a/>", kErrorInvalidCharacter, nullptr},
        {L"<a><?p \x0007?></a>", kErrorInvalidCharacter, nullptr},
        {L"<a/>\xD800", kErrorInvalidCharacter, nullptr},
        {L"x<a/>", kErrorOutsideRoot, L"Text is not allowed outside the top level element."},
        {L"<a/>x", kErrorOutsideRoot, nullptr},
        {L"<a/>&amp;\r\n", kErrorOutsideRoot, nullptr},
        {L"<![CDATA[x]]><a/>", kErrorOutsideRoot, L"A CDATA section is not allowed outside the top level element."},
        {L"<a>]]></a>", 50, nullptr},
        {L"<!-- a -- b --><a/>", kErrorDoubleHyphen, nullptr},
        {L"<a><!-- a ---></a>", kErrorDoubleHyphen, nullptr},
        {L"<a b='1' b='2'/>", kErrorRepeatedAttribute, L"The attribute b is given twice."},
        {L"<a b='1'c='2'/>", kErrorSpaceExpected, nullptr},
        {L"< a/>", 9, nullptr},
        {L"<a/><!--", kErrorUnfinished, L"The document ends inside a comment."},
        {L"<a/><?pi x", kErrorUnfinished, nullptr},
        {L"<a/><", kErrorUnfinished, nullptr},
        {L"<a/></a", kErrorUnfinished, nullptr},
        {L"<a><![CDATA[x]]</a>", kErrorUnfinished, nullptr},
        {L"<!DOCTYPE a [", kErrorUnfinished, nullptr},
        {L"<a/><!DOCTYPE a>", kErrorMisplaced, nullptr},
        {L"<!DOCTYPE a><!DOCTYPE a><a/>", kErrorMisplaced, nullptr},
        {L"<a><!DOCTYPE a></a>", kErrorMisplaced, nullptr},
        {L"<!--c--><?xml version='1.0'?><a/>", 45, nullptr},
        {L"<?p x?><?xml version='1.0'?><a/>", 45, nullptr},
    };
    ExpectRefusals(cases);
}

TEST(XmlReader, ForgivingReadings) {
    struct TCase {
        const wchar_t* Input;
        const wchar_t* Markup;
    } cases[] = {
        {L"<a>&#x41;&#65;&copy;&lt;</a>", L"<a>AA\u00A9&lt;</a>"},
        {L"<a>&#x1F600;&#128512;</a>", L"<a>\U0001F600\U0001F600</a>"},
        {L"<a b=\"it's\"/>", L"<a b=\"it&apos;s\"/>"},
        {L"<a><![CDATA[x]]y]]></a>", L"<a><![CDATA[x]]y]]></a>"},
        {L"<?pi a?" L"?><a/>", L"<?pi a?" L"?><a/>"},
        {L"<!--only-->", L"<!--only-->"},
        {L"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", L"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>"},
        // Well-formed, and read as such.
        {L"<root><?p?><a/></root>", L"<root><?p ?><a/></root>"},
        {L"<a>x</a\t\r\n>", L"<a>x</a>"},
        {L"<a\r\n b = '1'\t/>", L"<a b=\"1\"/>"},
        {L"<_:a :b='1'/>", L"<_:a :b=\"1\"/>"},
        {L"<a>]>]&#93;]&gt;\xD83D\xDE00</a>", L"<a>]&gt;]]]&gt;\U0001F600</a>"},
        {L"<?xml version='1.0'?><!--c--><?p x?><!DOCTYPE a><a/><!--d--><?q?>",
         L"<?xml version='1.0'?><!--c--><?p x?><!DOCTYPE a><a/><!--d--><?q ?>"},
    };
    for (const TCase& test : cases) {
        XmlDocument document = Parse(test.Input);
        EXPECT_EQ(document->markup(), test.Markup) << WideToUtf8(test.Input);
    }
    EXPECT_EQ(Parse(L"<a>&#x1F600;</a>")->documentElement()->contentText().size(), 2u);
}

// Line ends and white space read as every reader reads them: a literal CR
// LF or CR as LF, an attribute value's literal TAB, LF and CR as a space.
// A character given as a reference is kept, also at the ends of a text
// whose white space is not kept.
TEST(XmlReader, LineEndsAndWhiteSpaceAsEveryReaderReadsThem) {
    const struct {
        const wchar_t* Input;
        bool KeepWhitespace;
        const wchar_t* Value;  // of the attribute v, or else of the text node
    } cases[] = {
        {L"<a v='1\t2\n3\r\n4\r5'/>", true, L"1 2 3 4 5"},
        {L"<a v='&#9;&#10;&#13;&#13;&#10;'/>", true, L"\t\n\r\r\n"},
        {L"<a>1\r\n2\r3\r\r\n4</a>", true, L"1\n2\n3\n\n4"},
        {L"<a>1&#13;2&#13;&#10;3&#13;\n4</a>", true, L"1\r2\r\n3\r\n4"},
        {L"<a> \r\n&#10;x&#9; \t</a>", false, L"\nx\t"},
        {L"<a>&#32;</a>", false, L" "},
    };
    for (const auto& c : cases) {
        XmlElement element = Parse(c.Input, c.KeepWhitespace)->documentElement();
        const XmlNode text = element->firstChild();
        EXPECT_EQ(element->hasAttributes() ? element->getAttribute(L"v") : text ? text->nodeValue() : L"<none>", c.Value)
            << WideToUtf8(c.Input);
    }
}

TEST(XmlReader, WhitespaceBetweenElements) {
    const wchar_t* input = L"<a>\r\n  <b/>\r\n</a>\r\n";
    XmlDocument kept = Parse(input);
    EXPECT_EQ(kept->documentElement()->childNodes()->length(), 3);
    EXPECT_EQ(kept->documentElement()->firstChild()->nodeValue(), L"\n  ");
    // The line break after the root leaves an empty text node.
    EXPECT_EQ(kept->childNodes()->length(), 2);
    XmlDocument trimmed = Parse(input, false);
    EXPECT_EQ(trimmed->documentElement()->childNodes()->length(), 1);
}

TEST(XmlReader, ParseErrorRecordNamesLineColumnAndSource) {
    test::TempDir dir;
    const std::wstring file = dir / L"bad.xml";
    const std::string bytes = "<a>\r\n  <b c=1/>\r\n</a>";
    test::WriteBytes(file, bytes);
    XmlDocument document = NewXmlDocument();
    EXPECT_FALSE(document->loadFromFile(file));
    const TXMLParseError& error = document->lastParseError();
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.column, 8);
    EXPECT_EQ(error.position, 13);
    EXPECT_EQ(error.sourceLine, L"  <b c=1");
    EXPECT_EQ(error.sourceName, file);
    // What was read stays; the record outlives a later good load.
    EXPECT_EQ(document->documentElement()->nodeName(), L"a");
    EXPECT_TRUE(document->loadFromText(L"<ok/>"));
    EXPECT_EQ(document->lastParseError().code, 7);
    EXPECT_EQ(test::ReadBytes(file), bytes);
}

// Text below U+10000 in units of Size bytes.
std::string Wide(std::wstring_view text, int size, bool bigEndian) {
    std::string out;
    for (wchar_t unit : text)
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (bigEndian ? size - 1 - i : i);
            out += static_cast<char>(shift < 16 ? (unit >> shift) & 0xFF : 0);
        }
    return out;
}

TEST(XmlReader, EncodingsByMarkAndDeclaration) {
    const std::string e9 = "\xC3\xA9";
    struct TCase {
        const char* Label;
        std::string Bytes;
    } cases[] = {
        {"utf-8 with mark", "\xEF\xBB\xBF<a>" + e9 + "</a>"},
        {"utf-8 without mark", "<a>" + e9 + "</a>"},
        {"latin-1 by declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>"},
        {"utf-16 le", Wide(L"\uFEFF<a>\u00E9</a>", 2, false)},
        {"utf-16 be", Wide(L"\uFEFF<a>\u00E9</a>", 2, true)},
        {"utf-16 le without mark", Wide(L"<a>\u00E9</a>", 2, false)},
        {"utf-32 le", Wide(L"\uFEFF<a>\u00E9</a>", 4, false)},
        {"utf-32 be", Wide(L"\uFEFF<a>\u00E9</a>", 4, true)},
        // The mark decides: a UTF-16 file that calls itself utf-8 stays UTF-16.
        {"utf-16 naming utf-8", Wide(L"\uFEFF<?xml version='1.0' encoding='utf-8'?><a>\u00E9</a>", 2, false)},
    };
    for (const TCase& test : cases) {
        XmlDocument document = ParseBytes(test.Bytes);
        ASSERT_TRUE(document->documentElement()) << test.Label;
        EXPECT_EQ(document->documentElement()->contentText(), L"\u00E9") << test.Label;
        EXPECT_FALSE(document->invalidByte()) << test.Label;
    }
}

TEST(XmlReader, InvalidUtf8BecomesReplacementCharacters) {
    // A stray continuation byte, an overlong form, an encoded surrogate and
    // a sequence cut short, in a file that says it is UTF-8 (one that says
    // nothing is read in the system code page instead).
    XmlDocument document = ParseBytes("<?xml version='1.0' encoding='UTF-8'?><a>\x80|\xC0\xAF|\xED\xA0\x80|\xE2\x82</a>");
    EXPECT_EQ(document->documentElement()->contentText(), L"\uFFFD|\uFFFD\uFFFD|\uFFFD|\uFFFD");
    EXPECT_EQ(document->invalidByte(), 41u);  // the first, which a save would not give back
    // U+FFFD written as such is a character like any other.
    document = ParseBytes("<a>\xEF\xBF\xBD</a>");
    EXPECT_EQ(document->documentElement()->contentText(), L"\uFFFD");
    EXPECT_FALSE(document->invalidByte());
}

// The registered names and common aliases of the code pages, in any letter
// case. A name whose code page the system lacks (Wine has neither 50220 nor
// 54936), and one of no code page at all, end the load with a parse error
// instead of a file read as something else.
TEST(XmlReader, DeclaredEncodingsByNameAndAlias) {
    struct TCase {
        const char* Name;
        unsigned CodePage;  // the system must have it for the name to read (0: none has)
        std::string Bytes;
        const wchar_t* Text;
    } cases[] = {
        {"shift-jis", 932, "x\x93\xFA\x96\x7B\x8C\xEAy", L"x\u65E5\u672C\u8A9Ey"},
        {"Shift_JIS", 932, "\x93\xFA\x96\x7B\x8C\xEA", L"\u65E5\u672C\u8A9E"},
        {"windows-31j", 932, "\x93\xFA", L"\u65E5"},
        {"EUC-JP", 20932, "x\xC6\xFC\xCB\xDC\xB8\xECy", L"x\u65E5\u672C\u8A9Ey"},
        {"iso-2022-jp", 50220, "x\x1B$BF|K\\8l\x1B(By", L"x\u65E5\u672C\u8A9Ey"},
        {"GB2312", 936, "\xD6\xD0\xCE\xC4", L"\u4E2D\u6587"},
        {"gbk", 936, "\xD6\xD0", L"\u4E2D"},
        {"GB18030", 54936, "\xD6\xD0", L"\u4E2D"},
        {"Big5", 950, "\xA4\xA4\xA4\xE5", L"\u4E2D\u6587"},
        {"EUC-KR", 949, "\xC7\xD1", L"\uD55C"},
        {"KOI8-R", 20866, "\xF0\xD2", L"\u041F\u0440"},
        {"ISO-8859-15", 28605, "\xA4\xBD", L"\u20AC\u0153"},
        {"latin1", 28591, "\xA4\xE9", L"\u00A4\u00E9"},
        {"iso8859-7", 28597, "\xE1", L"\u03B1"},
        {"WINDOWS-874", 874, "\xA1", L"\u0E01"},
        {"windows-1251", 1251, "\xCF", L"\u041F"},
        {"US-ASCII", 20127, "plain", L"plain"},
        {"ISO-8859-14", 0, "\xA1", nullptr},
        {"x-no-such-encoding", 0, "plain", nullptr},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        XmlDocument document = NewXmlDocument();
        const bool loaded = document->loadFromStream(std::string("<?xml version=\"1.0\" encoding=\"") + test.Name +
                                                     "\"?><a>" + test.Bytes + "</a>");
        if (!test.CodePage || !SystemConvertsCodePage(test.CodePage)) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(document->lastParseError().code, kErrorEncoding);
            EXPECT_NE(document->lastParseError().message.find(Utf8ToWide(test.Name)), std::wstring::npos);
            continue;
        }
        ASSERT_TRUE(loaded && document->documentElement());
        EXPECT_EQ(document->documentElement()->contentText(), test.Text);
        EXPECT_FALSE(document->invalidByte());
    }
}

// On a system whose code page is multi-byte, a file without a mark is
// decoded whole in that code page first; the switch to the code page its
// declaration names reads the rest anew, and a byte that only the first
// could not read back ("\xE9 " in Shift_JIS) is no fault of the file's.
TEST(XmlReader, TheDeclaredCodePageAloneJudgesTheBytesAfterTheDeclaration) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
    const std::string bytes = declaration + "<a>caf\xE9 \xE9<b/></a>";
    for (unsigned system : {932u, 936u, 949u, 950u}) {
        SCOPED_TRACE(system);
        TJxTextDecoder decoder(bytes, system);
        std::wstring text;
        wchar_t ch;
        while (decoder.position() < declaration.size() && decoder.next(ch)) text += ch;
        decoder.setCodePage(1252);
        while (decoder.next(ch)) text += ch;
        EXPECT_EQ(text, Utf8ToWide(declaration) + L"<a>caf\u00E9 \u00E9<b/></a>");
        EXPECT_FALSE(decoder.invalidAt());
    }
    // What the system's code page read before the switch stays noted.
    TJxTextDecoder decoder("<a \x81\x20>" + declaration, 932);
    wchar_t ch;
    while (decoder.position() < 6 && decoder.next(ch)) {
    }
    decoder.setCodePage(1252);
    EXPECT_TRUE(decoder.invalidAt());
}

// Hostile inputs end in a parse error with a line and a column, never in a
// crash, a hang or another exception.
TEST(XmlReader, HostileInputsGiveParseErrors) {
    const std::string valid = "<?xml version=\"1.0\"?><r a=\"1\"><b>t&amp;x</b><!--c--><![CDATA[d]]></r>";
    for (size_t cut = 0; cut < valid.size(); ++cut) {
        XmlDocument document = NewXmlDocument();
        if (document->loadFromStream(valid.substr(0, cut))) continue;
        EXPECT_GE(document->lastParseError().line, 1) << cut;
        EXPECT_GE(document->lastParseError().column, 0) << cut;
    }
    struct TCase {
        const char* Label;
        std::string Bytes;
        int Code;
    } cases[] = {
        {"100,000 levels", [] {
             std::string deep;
             for (int i = 0; i < 100000; ++i) deep += "<d>";
             return deep;
         }(), kErrorTooDeep},
        {"huge unterminated attribute", "<a b=\"" + std::string(8 << 20, 'x'), 52},
        {"bad reference in a huge attribute", "<a b=\"" + std::string(1 << 20, 'x') + "&bogus;\"/>", 92},
    };
    for (const TCase& test : cases) {
        XmlDocument document = NewXmlDocument();
        EXPECT_FALSE(document->loadFromStream(test.Bytes)) << test.Label;
        EXPECT_EQ(document->lastParseError().code, test.Code) << test.Label;
        EXPECT_EQ(document->lastParseError().line, 1) << test.Label;
        EXPECT_GT(document->lastParseError().column, 0) << test.Label;
    }
    XmlDocument huge = ParseBytes("<a b=\"" + std::string(8 << 20, 'x') + "\"/>");
    EXPECT_EQ(huge->documentElement()->getAttribute(L"b").size(), size_t{8} << 20);
}

}  // namespace
}  // namespace kf::xml
