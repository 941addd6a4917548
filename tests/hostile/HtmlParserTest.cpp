// The HTML parser under hostile input: it refuses nothing; every input gives
// a document, never a crash or a hang, and text before a fault (a cut, an
// unclosed tag or comment, deep nesting) stays in it. The document is laid
// out and painted too.
#include "html/ReadHTML.h"
#include "tests/hostile/HostileRun.h"
#include "tests/html/FakePaintDevice.h"

#include <gtest/gtest.h>

namespace kf::hostile {
namespace {

// Never raised: the parser has no refusal.
struct ENeverRefused : std::exception {};

void CollectText(const TCellBasic& cell, std::wstring& text);

void CollectSection(const TSectionBase& section, std::wstring& text) {
    if (auto* chars = dynamic_cast<const TSection*>(&section)) text += chars->Chars;
    if (auto* fieldset = dynamic_cast<const TFieldsetBlock*>(&section)) CollectText(*fieldset->LegendCell, text);
    if (auto* block = dynamic_cast<const TBlock*>(&section)) CollectText(*block->BlockCell, text);
    if (auto* table = dynamic_cast<const THtmlTable*>(&section))
        for (const auto& row : table->Rows)
            for (const auto& cell : row->Cells) CollectText(*cell->Cell, text);
}

void CollectText(const TCellBasic& cell, std::wstring& text) {
    for (const auto& section : cell.Sections()) CollectSection(*section, text);
}

// All characters of the document's text sections, in tree order.
std::wstring DocumentText(const std::string& bytes, bool plainText = false) {
    TBuffer buffer(bytes, L"hostile.htm");
    THtmlParser parser(buffer);
    ThtDocument document;
    if (plainText) {
        parser.ParseText(document);
    } else {
        parser.DetectQuirksMode();
        parser.ParseHTML(document);
        parser.GetTitle();
    }
    test::TRecordingDevice device;
    int scrollWidth = 0;
    document.ArrangeDocument(device, 300, 300, scrollWidth);
    ThtPainter painter{device, nullptr, RECT{0, 0, 300, 300}, 0};
    document.PaintDocument(painter, 0);
    std::wstring text;
    CollectText(document, text);
    return text;
}

// The same bytes as UTF-16 with its mark: plain text is read in runs there.
std::string Utf16WithMark(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

TEST(Hostile, HtmlParser) {
    const TSeed seed = TextSeed("page.htm",
                                "<!DOCTYPE html>\n<html><head><title>T &amp; t</title>\n"
                                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
                                "<style>p { color: red }</style><script>if (a<b) x();</script>\n"
                                "</head><body bgcolor=white>\n<h1 align=center>Readme</h1>\n"
                                "<p>First &eacute; &#x1F600; <b>bold <i>both</b></i> <a href=\"x.htm\">link</a>\n"
                                "<ul><li>one<li>two<ol start=3><li>three</ol></ul>\n"
                                "<table border=1><caption>c</caption><col align=right><tr><td colspan=2>a<td>b\n"
                                "<tr><th rowspan=2>h</table>\n"
                                "<form action=a method=post><select><option>o<option selected>p</select><textarea>t</textarea>\n"
                                "<input name=n value=v size=\"20, 3\" maxlength=5 tabindex=2><input type=radio name=r checked>"
                                "<input type=checkbox checked><input type=file id=f><input type=image name=i>"
                                "<select multiple size=3><option value=1>a</select><input type=submit></form>\n"
                                "<pre>  kept\n<b>x</b></pre><!-- end --><map name=m><area href=a></map>\n"
                                "<panel name=p width=50% height=20 alt=a align=left hspace=-60 style=\"width:30px\">\n"
                                "</body></html>\n");
    const TSeed utf16 = TextSeed("page16.htm", Utf16WithMark(seed.Bytes));
    RunMutants<ENeverRefused>(
        "HTML parser", {seed, utf16}, RandomMutationCount(60), [](const std::string& bytes) { DocumentText(bytes); },
        [](const std::string&, bool) {});
}

// Each input keeps the text in front of its fault.
TEST(Hostile, HtmlParserKeepsWhatCameBeforeTheFault) {
    const std::string kept = "kept";
    const std::string cases[] = {
        kept + "<!-- never closed",
        kept + "<p align=\"never closed",
        kept + "<a href=x",
        kept + Repeat("<div>", 10000) + "deep",
        kept + Repeat("<ul><li>", 10000) + "deep",
        kept + Repeat("<table><tr><td>", 10000) + "deep",
        kept + Repeat("<blockquote><h1><form><fieldset><legend><center>", 2000) + "deep",
        kept + Repeat("<b><font size=+1><a href=x><span>", 10000) + "unclosed",
        kept + "<img alt=\"" + std::string(4 * 1024 * 1024, 'a') + "\">",
        kept + "<table><colgroup span=2000000000><col span=99999999999><td colspan=2000000000 rowspan=2000000000>c",
        kept + "\xFF\xFE\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80 bytes",
        kept + "<select>" + Repeat("<option>o", 10000),
        kept + "<form>" + Repeat("<input type=radio name=g checked tabindex=7>", 5000),
        kept + "<input size=99999999 style=\"width:99999999px;height:99999999px\"><textarea rows=99999999 "
                   "cols=-5 wrap=hard></textarea><select size=2000000000></select><input type=file>",
        kept + "<pre>" + Repeat("<p><form>", 5000),
        kept + Repeat("<panel width=2000000000 height=-5 hspace=-2147483648 vspace=2000000000 align=left>", 2000) +
            "<panel width=300% height=99999999% style=\"width:99999999px;height:99999999px\">",
    };
    TWatchdog watchdog(kInputTimeLimit);
    for (const std::string& input : cases) {
        watchdog.Begin("HTML fault at " + std::to_string(input.size()));
        const std::wstring text = DocumentText(input);
        watchdog.End();
        EXPECT_EQ(text.substr(0, kept.size()), L"kept") << input.substr(0, 80);
    }
    EXPECT_EQ(DocumentText(kept + "\r\n\x01<b>" + std::string(100000, 'x'), true).substr(0, 4), L"kept");
}

}  // namespace
}  // namespace kf::hostile
