// Computed styles of parsed documents: the cascade, inheritance, the
// presentational attributes and misnested tags as the tree dump shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Text.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/UnicodeBytes.h"
#include "html/HtmlFonts.h"
#include "html/StyleProperties.h"
#include "tests/html/TreeDump.h"

using namespace kf;
using namespace kf::test;

namespace {

struct TStyleCase {
    const wchar_t* html;
    const wchar_t* dump;
};

void ExpectDumps(const TShownProps& shown, std::initializer_list<TStyleCase> cases, bool quirks = false) {
    for (const TStyleCase& c : cases) EXPECT_EQ(ParseAndDump(c.html, shown, quirks), c.dump) << WideToUtf8(c.html);
}

// The document of Buffer (read from Html) gives its paragraph the properties
// that Shown begins with.
void ExpectParagraphShows(TBuffer& buffer, std::wstring_view html, std::wstring_view shown) {
    ThtDocument document;
    THtmlParser(buffer).ParseHTML(document);
    const std::wstring dump = DumpTree(document, {piColor, piFontWeight});
    EXPECT_NE(dump.find(L"block p [" + std::wstring(shown)), std::wstring::npos)
        << WideToUtf8(std::wstring(html)) << "\n" << WideToUtf8(dump);
}

TEST(ReadHTMLStyle, SizesAndColoursInheritOnce) {
    ExpectDumps({piFontSize, piColor}, {
        {L"<style>div {color:red}</style><div>a<p>b</div>",
         L"block div margin-bottom=14 [font-size=12 color=#ff0000]\n"
         L"  section \"a\" [font-size=12 color=#ff0000]\n"
         L"  block p margin-bottom=0 [font-size=12 color=#ff0000]\n"
         L"    section \"b\" [font-size=12 color=#ff0000]\n"},
        // A relative size is taken against the inherited one; a FONT size is absolute.
        {L"<div style=\"font-size:150%\"><span style=\"font-size:150%\">a</span>"
         L"<font size=+3>b<font size=+2 color=lime>c</font></font></div>",
         L"block div [font-size=18 color=#000000]\n"
         L"  section \"a{font [font-size=24 color=#000000]}b{font [font-size=18 color=#00ff00]}c"
         L"{div [font-size=18 color=#000000]}\" [font-size=27 color=#000000]\n"},
        {L"<style>p {color:red !important} p {font-size:20px !important}</style><p>x",
         L"block p [font-size=15 color=#ff0000]\n  section \"x\" [font-size=15 color=#ff0000]\n"},
    });
}

TEST(ReadHTMLStyle, RulesBeatPresentationalAttributes) {
    ExpectDumps({piTextAlign, piColor, piBackgroundColor}, {
        {L"<style>p {text-align:right}</style><p align=center>x",
         L"block p [text-align=right color=#000000 background-color=-]\n"
         L"  section \"x\" [text-align=right color=#000000 background-color=-]\n"},
        {L"<p align=center>x",
         L"block p [text-align=center color=#000000 background-color=-]\n"
         L"  section \"x\" [text-align=center color=#000000 background-color=-]\n"},
        {L"<style>font {color:blue}</style><font color=red style=\"background-color:yellow\">x",
         L"section \"x\" [text-align=left color=#0000ff background-color=#ffff00]\n"},
    });
}

TEST(ReadHTMLStyle, MisnestedTagsReinherit) {
    ExpectDumps({piFontWeight, piFontStyle}, {
        // The text read before the misnested end keeps its values.
        {L"<b><i>x</b>y</i>z",
         L"section \"x{i [font-weight=normal font-style=italic]}y{body [font-weight=normal font-style=none]}z\" "
         L"[font-weight=bold font-style=italic]\n"},
        {L"<i>a</b>b", L"section \"ab\" [font-weight=normal font-style=italic]\n"},
    });
}

TEST(ReadHTMLStyle, SelectorsAndLinks) {
    ExpectDumps({piColor, piTextDecoration}, {
        {L"<style>ul li {color:red} .x {color:blue} #y {color:lime}</style><ul><li>a<li class=x>b<li id=y>c</ul>",
         L"block ul [color=#000000 text-decoration=none]\n"
         L"  item li #1 type=1 level=1 [color=#ff0000 text-decoration=none]\n"
         L"    section \"a\" [color=#ff0000 text-decoration=none]\n"
         L"  item li #2 type=1 level=1 [color=#0000ff text-decoration=none]\n"
         L"    section \"b\" [color=#0000ff text-decoration=none]\n"
         L"  item li #3 type=1 level=1 [color=#00ff00 text-decoration=none]\n"
         L"    section \"c\" [color=#00ff00 text-decoration=none]\n"},
        // A compound of classes matches an element that has those classes among others.
        {L"<style>p.a.c {color:red} p.c.d {color:blue}</style><p class=\"a b c\">x",
         L"block p [color=#ff0000 text-decoration=none]\n  section \"x\" [color=#ff0000 text-decoration=none]\n"},
        {L"<style>.a.c {color:red}</style><p class=\"c a\">x<p class=a>y",
         L"block p [color=#ff0000 text-decoration=none]\n  section \"x\" [color=#ff0000 text-decoration=none]\n"
         L"block p [color=#000000 text-decoration=none]\n  section \"y\" [color=#000000 text-decoration=none]\n"},
        // A sheet after the content styles all of it, and only once: its
        // rules do not come again after a later sheet's.
        {L"<p id=a>x</p><style>#a{color:red}</style>",
         L"block p [color=#ff0000 text-decoration=none]\n  section \"x\" [color=#ff0000 text-decoration=none]\n"},
        {L"<style>p{color:red}</style><p>x</p><style>p{color:blue}</style><p>y</p>",
         L"block p [color=#0000ff text-decoration=none]\n  section \"x\" [color=#0000ff text-decoration=none]\n"
         L"block p [color=#0000ff text-decoration=none]\n  section \"y\" [color=#0000ff text-decoration=none]\n"},
        {L"<body link=red><a href=x>l</a>",
         L"section \"{a x}l{/a}{body [color=#000000 text-decoration=none]}\" [color=#ff0000 text-decoration=underline]\n"},
    });
}

// DIR=RTL aligns a paragraph's text right, and its children's; ALIGN, a
// style and centring keep theirs, and DIR=LTR within aligns left again.
TEST(ReadHTMLStyle, RightToLeftTextAlignsRight) {
    const struct {
        const wchar_t* html;
        const wchar_t* align;
    } cases[] = {
        {L"<p dir=rtl>x", L"right"},
        {L"<div dir=\"RTL\"><p>x</div>", L"right"},
        {L"<p dir=rtl align=center>x", L"center"},
        {L"<p dir=rtl style=\"text-align:left\">x", L"left"},
        {L"<center><p dir=rtl>x</center>", L"center"},
        {L"<div dir=rtl><p dir=ltr>x</div>", L"left"},
        {L"<p dir=auto>x", L"left"},
    };
    for (const auto& c : cases) {
        const std::wstring dump = ParseAndDump(c.html, {piTextAlign}, false);
        EXPECT_NE(dump.find(L"section \"x\" [text-align=" + std::wstring(c.align) + L"]"), std::wstring::npos)
            << WideToUtf8(c.html) << "\n" << WideToUtf8(dump);
    }
}

// A STYLE element written inside a text area is the area's text, not a sheet.
TEST(ReadHTMLStyle, AStyleInATextAreaIsText) {
    const std::wstring dump =
        ParseAndDump(L"<p>x</p><textarea><style>p{color:red}</style></textarea><p>y", {piColor}, false);
    EXPECT_EQ(dump.find(L"#ff0000"), std::wstring::npos) << WideToUtf8(dump);
    const std::wstring empty = ParseAndDump(L"<textarea></textarea><style>p{color:red}</style><p>y", {piColor}, false);
    EXPECT_NE(empty.find(L"block p [color=#ff0000"), std::wstring::npos) << WideToUtf8(empty);
}

// In quirks mode tables take the body's colour and the alignment around them.
TEST(ReadHTMLStyle, QuirksTables) {
    const TShownProps shown{piColor, piTextAlign};
    const std::wstring html = L"<body text=red><font color=blue><div align=right><table><tr><td>x</table>";
    EXPECT_EQ(ParseAndDump(html, shown, true),
              L"block div [color=#0000ff text-align=right]\n"
              L"  tableblock table [color=#ff0000 text-align=right]\n"
              L"    table table [color=#ff0000 text-align=right]\n"
              L"      row\n"
              L"        cell td align=right [color=#ff0000 text-align=right]\n"
              L"          section \"x\" [color=#ff0000 text-align=right]\n");
    EXPECT_EQ(ParseAndDump(html, shown, false),
              L"block div [color=#0000ff text-align=right]\n"
              L"  tableblock table [color=#0000ff text-align=none]\n"
              L"    table table [color=#0000ff text-align=none]\n"
              L"      row\n"
              L"        cell td align=left [color=#0000ff text-align=left]\n"
              L"          section \"x\" [color=#0000ff text-align=left]\n");
}

// Sheets a page links or imports are read from where the page says: its
// BASE HREF, else its own folder (never the current one), a file: URL, and
// an import from the importing sheet's folder, above the page's folder too;
// never from a server's share. Imports in a ring end. A sheet reads in
// the encoding its byte-order mark names, as every text file does.
TEST(ReadHTMLStyle, LinkedAndImportedSheetsResolveAgainstTheDocument) {
    test::TempDir folder;
    for (const wchar_t* sub : {L"docs", L"docs\\css", L"other"}) std::filesystem::create_directory(folder / sub);
    test::WriteBytes(folder / L"docs\\s.css", "p {color:#cc0000}");
    test::WriteBytes(folder / L"docs\\u32.css",
                     test::UnicodeBytes(U"p {color:#cc0000}", test::TUnicodeForm::Utf32Le));
    test::WriteBytes(folder / L"docs\\css\\main.css", "@import \"more.css\";\np {color:#00cc00}");
    test::WriteBytes(folder / L"docs\\css\\more.css", "@import url(main.css) screen; p {color:#0000cc; font-weight:bold}");
    std::wstring url = L"file:///" + folder.Path() + L"/docs/";
    std::ranges::replace(url, L'\\', L'/');
    const struct {
        std::wstring page, html, shown;
    } cases[] = {
        {L"docs\\page.htm", L"<link rel=stylesheet type=text/css href=\"s.css\"><p>x", L"color=#cc0000"},
        {L"docs\\page.htm", L"<link rel=stylesheet href=\"u32.css\"><p>x", L"color=#cc0000"},
        // A sheet linked after the content styles all of it, as a STYLE there does.
        {L"docs\\page.htm", L"<p>x</p><link rel=stylesheet href=\"s.css\">", L"color=#cc0000"},
        {L"docs\\page.htm", L"<p>x</p><link rel=stylesheet media=print href=\"s.css\">", L"color=#000000"},
        {L"docs\\page.htm", L"<link rel=stylesheet href=\"" + url + L"s.css\"><p>x", L"color=#cc0000"},
        {L"docs\\page.htm", L"<base href=\"" + url + L"css/\"><link rel=stylesheet href=\"../s.css\"><p>x",
         L"color=#cc0000"},
        {L"other\\page.htm", L"<link rel=stylesheet href=\"" + url + L"s.css\"><p>x", L"color=#cc0000"},
        {L"other\\page.htm", L"<base href=\"" + url + L"\"><link rel=stylesheet href=\"s.css\"><p>x",
         L"color=#cc0000"},
        {L"other\\page.htm", L"<link rel=stylesheet href=\"../docs/s.css\"><p>x", L"color=#cc0000"},
        {L"docs\\css\\page.htm", L"<style>@import url(../s.css);</style><p>x", L"color=#cc0000"},
        {L"docs\\page.htm", L"<link rel=stylesheet href=\"file://localhost/share/s.css\"><p>x", L"color=#000000"},
        {L"docs\\page.htm", L"<link rel=stylesheet href=\"\\\\localhost\\share\\s.css\"><p>x", L"color=#000000"},
        {L"docs\\page.htm", L"<style>@import url(s.css);</style><p>x", L"color=#cc0000"},
        {L"docs\\page.htm", L"<style>@import url(s.css) print;</style><p>x", L"color=#000000"},
        {L"docs\\page.htm", L"<link rel=stylesheet href=\"css/main.css\"><p>x", L"color=#00cc00 font-weight=bold"},
        {L"other\\page.htm", L"<link rel=stylesheet href=\"s.css\"><p>x", L"color=#000000"},
    };
    for (const auto& c : cases) {
        test::WriteBytes(folder / c.page, WideToUtf8(c.html));
        TBuffer buffer(test::ReadBytes(folder / c.page), folder / c.page);
        ExpectParagraphShows(buffer, c.html, c.shown);
    }
}

// A STYLE element for other media than the screen is not read, before the
// content or after it, as a LINK or an @import for them is not.
TEST(ReadHTMLStyle, StyleElementsForOtherMediaAreNotRead) {
    const struct {
        const wchar_t *html, *shown;
    } cases[] = {
        {L"<style media=print>p{color:#cc0000}</style><p>x", L"color=#000000"},
        {L"<p>x</p><style media=\"print\">p{color:#cc0000}</style>", L"color=#000000"},
        {L"<style media=\"screen, print\">p{color:#cc0000}</style><p>x", L"color=#cc0000"},
        {L"<p>x</p><style media=all>p{color:#cc0000}</style>", L"color=#cc0000"},
    };
    for (const auto& c : cases) {
        TBuffer buffer(c.html, L"");
        ExpectParagraphShows(buffer, c.html, c.shown);
    }
}

const TSection* FindText(const TCellBasic& cell, std::wstring_view text) {
    for (const TSectionPtr& section : cell.Sections()) {
        if (auto* found = dynamic_cast<const TSection*>(section.get()); found && found->Chars.find(text) != std::wstring::npos)
            return found;
        if (auto* block = dynamic_cast<const TBlock*>(section.get()))
            if (const TSection* found = FindText(*block->BlockCell, text)) return found;
    }
    return nullptr;
}

// In a document of a CJK code page a face the page names is asked for in
// the default char set, which GDI honours whatever the code page; the
// viewer's own face keeps the code page's set.
TEST(ReadHTMLStyle, NamedFacesKeepTheirFaceInCjkDocuments) {
    std::wstring face;
    for (const std::wstring& installed : ScreenFonts())
        if (!installed.starts_with(L'@') && !SameText(installed, ThtDocument().StyleSettings.FontName)) face = installed;
    if (face.empty()) GTEST_SKIP() << "no installed face besides the default one";
    if (ActualCharSet(HANGEUL_CHARSET) != HANGEUL_CHARSET) GTEST_SKIP() << "no face of the Korean char set is installed";
    TBuffer buffer(WideToUtf8(L"<meta charset=euc-kr><p style=\"font-family:'" + face + L"'\">named</p><p>plain</p>"),
                   L"");
    ThtDocument document;
    THtmlParser(buffer).ParseHTML(document);
    EXPECT_NE(FindText(document, L"named")->Style->Font().RequestedCharSet, HANGEUL_CHARSET) << WideToUtf8(face);
    EXPECT_EQ(FindText(document, L"plain")->Style->Font().RequestedCharSet, HANGEUL_CHARSET);
}

// A page that names no char set has its fonts made in the viewer's, which
// is the default set unless a dialog file or the setup sets another: so
// for plain bytes, for UTF-8 with a mark and for Unicode text (marked
// UTF-16, or text the viewer decoded or was handed), where Unicode text
// gave the OEM set's face and so the Western set, whose faces GDI gave in
// place of an Arabic face the page named. Bytes that fix a set of their
// own (ISO-2022-JP's escapes) give theirs.
TEST(ReadHTMLStyle, APageThatNamesNoCharSetTakesTheViewersForItsFonts) {
    const std::string page = "<p>plain</p>";
    const std::wstring wide = L"<p>plain</p>";
    const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
    const std::pair<const char*, std::function<std::unique_ptr<TBuffer>()>> buffers[] = {
        {"bytes", [&] { return std::make_unique<TBuffer>(page, L""); }},
        {"UTF-8 with a mark", [&] { return std::make_unique<TBuffer>("\xEF\xBB\xBF" + page, L""); }},
        {"UTF-16 with a mark", [&] { return std::make_unique<TBuffer>("\xFF\xFE" + utf16, L""); }},
        {"text", [&] { return std::make_unique<TBuffer>(std::wstring_view(wide), L""); }},
    };
    for (const int viewerCharSet : {DEFAULT_CHARSET, ANSI_CHARSET}) {
        for (const auto& [name, make] : buffers) {
            SCOPED_TRACE(std::string(name) + " in char set " + std::to_string(viewerCharSet));
            const std::unique_ptr<TBuffer> buffer = make();
            ThtDocument document;
            document.StyleSettings.CharSet = viewerCharSet;
            THtmlParser(*buffer).ParseHTML(document);
            EXPECT_EQ(FindText(document, L"plain")->Style->Font().RequestedCharSet, viewerCharSet);
        }
    }
    TBuffer jis(page + "\x1B$B\x30\x21\x1B(B", L"");
    ThtDocument document;
    THtmlParser(jis).ParseHTML(document);
    EXPECT_EQ(FindText(document, L"plain")->Style->Font().RequestedCharSet, ActualCharSet(SHIFTJIS_CHARSET));
}

}  // namespace

// Transformed text keeps one character per source character; small capitals
// run in a SMALL element's font from each lower-case letter to the next
// capital, spaces and digits leaving the font as it is.
TEST(ReadHTMLStyle, TextTransformAndSmallCaps) {
    ExpectDumps({}, {
        {L"<div style=\"text-transform:uppercase\">ab<b>c\u00e9</b> <span style=\"text-transform:none\">d</span></div>",
         L"block div\n  section \"AB{b}C\u00c9{div} {span}d{div}\"\n"},
        {L"<div style=\"text-transform:lowercase\">\u00c0B</div>",
         L"block div\n  section \"\u00e0b\"\n"},
        {L"<div style=\"text-transform:capitalize\">one two-three <b>f</b>our a<b>b</b> \u00e9t\u00e9</div>",
         L"block div\n  section \"One Two-Three {b}F{div}our A{b}b{div} \u00c9t\u00e9\"\n"},
        {L"<pre style=\"text-transform:uppercase\">a b\nc</pre>",
         L"block pre\n  pre \"A B\"\n  pre \"C\"\n"},
    });
    ExpectDumps({piFontSize, piFontWeight}, {
        // The B's run is all small: its SMALL font is made inside the bold one.
        {L"<div style=\"font-variant:small-caps\">Ab 1c D<b>e</b></div>",
         L"block div [font-size=12 font-weight=normal]\n"
         L"  section \"A{small [font-size=9.96 font-weight=normal]}B 1C {div [font-size=12 font-weight=normal]}"
         L"D{small [font-size=9.96 font-weight=bold]}E{div [font-size=12 font-weight=normal]}\" "
         L"[font-size=12 font-weight=normal]\n"},
    });
}
