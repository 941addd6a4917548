// The parser's tokenizer: line ends, comments, tags, attributes, character
// references and numbers; the quirks-mode detection and the title.
#include <gtest/gtest.h>

#include "engine/core/Text.h"
#include "html/ReadHTML.h"

using namespace kf;

namespace {

// The symbols of Html, one word each: "b", "/b", "h3", "?" (unknown tag),
// "'text'", attributes as [NAME=value#number].
// Html is ASCII, read as Windows-1252.
std::wstring Tokens(const std::wstring& html) {
    TBuffer buffer(std::string(html.begin(), html.end()), L"t.htm");
    buffer.SetCodePage(1252);
    THtmlParser parser(buffer);
    std::wstring out;
    parser.Start();
    for (parser.Next(); parser.Sy != Symbol::EofSy; parser.Next()) {
        if (!out.empty()) out += L' ';
        if (parser.Sy == Symbol::TextSy) {
            out += L"'" + parser.Token.GetString() + L"'";
            continue;
        }
        const TResWord* element = ElementOf(parser.Sy);
        if (!element) {
            out += L"?";
        } else {
            out += (element->End == parser.Sy ? L"/" : L"") + LowerCase(element->Name);
        }
        if (parser.HeadingLevel) out += std::to_wstring(parser.HeadingLevel);
        for (const TAttribute& a : parser.Attributes.Items())
            out += L"[" + a.AttrName + L"=" + a.Text + L"#" + std::to_wstring(a.IntValue) + L"]";
    }
    return out;
}

struct TCase {
    const wchar_t* Html;
    const wchar_t* Expected;
};

TEST(ReadHTMLTokens, TagsTextAndComments) {
    const TCase cases[] = {
        {L"a\r\nb\n\rc\rd\n\ne", L"'a b c d e'"},  // every run of white space is one space
        {L"x<!-- a - b -->y", L"'xy'"},
        {L"x<!-- a -- >y<!-- b --!>z", L"'xyz'"},
        {L"<!--a--><!--b-->x", L"'x'"},
        {L"a<!-- open", L"'a'"},
        {L"<!DOCTYPE html>x<!-x>y", L"'xy'"},
        {L"<%= a <p> %>x", L"'x'"},
        {L"<h3>t</h3><h7>u<hr2>", L"h3 't' /h3 h[7=#0] 'u' ?"},
        {L"a < b</>", L"'a ' '<' ' b' ?"},
        {L"<br/><?xml version=\"1.0\"?>", L"br ?"},
        {L"<P ALIGN=center><unknown>", L"p[ALIGN=center#0] ?"},
        {L"a\x01" L"b", L"'a' '' '?b'"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Tokens(c.Html), c.Expected) << c.Html;
}

TEST(ReadHTMLTokens, Attributes) {
    const TCase cases[] = {
        {L"<table border>", L"table[BORDER=#1]"},
        {L"<td width=50% height='*' colspan=\"2.5\" rowspan=3.5>",
         L"td[WIDTH=50%#50][HEIGHT=*#1][COLSPAN=2.5#2][ROWSPAN=3.5#4]"},
        {L"<img width=50px height=-5px vspace=1.5em hspace=99999999999>",
         L"img[WIDTH=50px#50][HEIGHT=-5px#-5][VSPACE=1.5em#2][HSPACE=99999999999#0]"},
        {L"<img alt=\"a\nb\" title='c\r\nd' src=\"e\nf\">",
         L"img[ALT=a\r\nb#0][TITLE=c\r\nd#0][SRC=ef#0]"},
        {L"<a href=x&amp;y target = _top zz>", L"a[HREF=x&y#0][TARGET=_top#0][ZZ=#0]"},
        {L"<a href=\"unterminated>", L"a[HREF=unterminated>#0]"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Tokens(c.Html), c.Expected) << c.Html;
}

TEST(ReadHTMLTokens, CharacterReferences) {
    const TCase cases[] = {
        {L"&amp;|&ampx|&euro|&euro;|&#65;&#x41;|&#;|&#9;|&#7;|&#150;", L"'&|&x|&euro|\u20AC|AA|&#;| |?|\u2013'"},
        {L"&notin;&notit&lt&gt;&quot", L"'\u2209\u00ACit<>\"'"},
        {L"&#x1F600;&#128512;&#x110000;&#0;", L"'\U0001F600\U0001F600\uFFFD?'"},
        {L"&unknown;&AMP;&", L"'&unknown;&AMP;&'"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Tokens(c.Html), c.Expected) << c.Html;
}

// An included buffer is read in place of its directive; a tag it leaves
// open goes on in the main document.
TEST(ReadHTMLTokens, IncludeDirectives) {
    TBuffer buffer(std::wstring_view(L"a<!--#insert file=\"x.htm\" n=1-->d>e"), L"t.htm");
    THtmlParser parser(buffer);
    ThtDocument document;
    std::vector<std::wstring> seen;
    THtmlParserEvents events;
    events.Include = [&](const std::wstring& command, const std::vector<std::wstring>& params) {
        seen.push_back(command);
        seen.insert(seen.end(), params.begin(), params.end());
        return std::make_unique<TBuffer>(std::wstring_view(L"b<i c="), L"x.htm");
    };
    parser.ParseHTML(document, events);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"insert", L"file=x.htm", L"n=1", L"insert", L"file=x.htm", L"n=1"}));
    const auto& body = static_cast<const TBlock&>(*document.Sections().front());
    const auto& section = static_cast<const TSection&>(*body.BlockCell->Sections().front());
    EXPECT_EQ(section.Chars, L"abe");
}

bool Quirks(const std::wstring& html) {
    TBuffer buffer(std::wstring_view(html), L"t.htm");
    THtmlParser parser(buffer);
    const bool quirks = parser.DetectQuirksMode();
    EXPECT_EQ(buffer.Position(), 0);
    return quirks;
}

TEST(ReadHTMLTokens, QuirksDetection) {
    const struct {
        const wchar_t* Html;
        bool Quirks;
    } cases[] = {
        {L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", false},
        {L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">", false},
        {L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">", false},
        {L"<!doctype html public \"-//w3c//dtd xhtml 1.0 transitional//en\">", false},
        {L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", false},
        {L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML Basic 1.1//EN\">", false},
        {L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", true},
        {L"<!DOCTYPE html>", false},
        {L"<!-- c --><!DOCTYPE html >", false},
        {L"<html><!DOCTYPE html>", true},
        {L"<p>no declaration", true},
        {L"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(Quirks(c.Html), c.Quirks) << c.Html;
}

TEST(ReadHTMLTokens, TitleHasReferencesDecodedAndWhiteSpaceCollapsed) {
    const TCase cases[] = {
        {L"<title>A &amp; B</title>", L"A & B"},
        {L"<title>\r\n  Two\t\tlines\r\n here </title>", L"Two lines here"},
        {L"<title>first</title><title>se<!-- x -->cond</title>", L"second"},
        {L"<title></title>x", L""},
    };
    for (const TCase& c : cases) {
        TBuffer buffer(std::wstring_view(c.Html), L"t.htm");
        THtmlParser parser(buffer);
        ThtDocument document;
        parser.ParseHTML(document);
        EXPECT_EQ(parser.GetTitle(), c.Expected) << c.Html;
    }
}

// Each text token with the source position of every character, from a
// UTF-16 buffer of either byte order with its mark: the little-endian one
// is read in runs, the big-endian one a character at a time.
std::wstring TextPositions(const std::wstring& html, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const wchar_t c : html) {
        const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    TBuffer buffer(bytes, L"t.htm");
    THtmlParser parser(buffer);
    std::wstring out;
    parser.Start();
    for (parser.Next(); parser.Sy != Symbol::EofSy; parser.Next()) {
        out += L"|" + std::to_wstring(static_cast<int>(parser.Sy)) + L":" + parser.Token.GetString();
        for (const int position : parser.Token.Positions()) out += L" " + std::to_wstring(position);
    }
    return out;
}

TEST(ReadHTMLTokens, TextReadInRunsKeepsItsCharactersAndPositions) {
    const std::wstring cases[] = {
        L"plain words, and more<p>after a tag</p>",
        L"a\tb\r\nc\fd\ve  e",
        L"x &amp; y&lt;z &#x1F600; &copy2",
        L"<b>bold</b>tail<!-- note -->end",
        L"\xD83D\xDE00 pairs \x00 zero \x01 control",
        std::wstring(9000, L'w') + L" " + std::wstring(5000, L'v'),
    };
    for (const std::wstring& html : cases) {
        const std::wstring runs = TextPositions(html, true);
        EXPECT_EQ(runs, TextPositions(html, false)) << html.substr(0, 60);
        EXPECT_FALSE(runs.empty());
    }
}

}  // namespace
