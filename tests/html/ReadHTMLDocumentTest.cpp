// What the parser records besides the tree's shape: BODY settings, anchors,
// maps, form controls, head elements and the application's events, link
// tab stops, and plain-text documents.
#include <gtest/gtest.h>

#include "html/ReadHTML.h"

using namespace kf;

namespace {

struct TParsed {
    explicit TParsed(std::string bytes, THtmlParserEvents events = {}, int codePage = 1252)
        : Buffer(std::move(bytes), L"t.htm"), Parser(Buffer) {
        Buffer.SetCodePage(codePage);
        Parser.ParseHTML(Document, std::move(events));
    }
    const TBlock& Body() const { return static_cast<const TBlock&>(*Document.Sections().front()); }
    const TSectionBase& Node(size_t index) const { return *Body().BlockCell->Sections().at(index); }
    const TSection& Text(size_t index) const { return dynamic_cast<const TSection&>(Node(index)); }

    TBuffer Buffer;
    THtmlParser Parser;
    ThtDocument Document;
};

TEST(ReadHTMLDocument, BodySettingsAnchorsAndMaps) {
    TParsed parsed(
        "<body text=red bgcolor=white topmargin=300 vlink=#800080 olink=blue>"
        "<a name=#top>t</a><p id=Intro>x<map name=m><area href=a coords=0,0,1,1><area href=b coords=1,1,2,2></map>"
        "<map name=lost><b><i><u></map>");
    const TProperties& body = *parsed.Body().Style;
    EXPECT_EQ(body.ElemTag, L"body");
    EXPECT_EQ(body.Props[piColor], TPropValue(clRed));
    EXPECT_EQ(body.Props[piBackgroundColor], TPropValue(clWhite));
    EXPECT_EQ(body.Props[piMarginTop], TPropValue(200));
    EXPECT_EQ(body.Props[piMarginLeft], TPropValue(10));
    EXPECT_EQ(parsed.Document.Styles.Find(L"::visited")->Props[piColor], TPropValue(0x800080));
    EXPECT_TRUE(parsed.Document.LinksActive);
    EXPECT_EQ(parsed.Document.IDNameList.Names(), (std::vector<std::wstring>{L"INTRO", L"TOP"}));
    auto* top = dynamic_cast<TChPosObj*>(parsed.Document.IDNameList.Find(L"top"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Position, 81);  // the character after the A tag
    ASSERT_EQ(parsed.Document.MapList.size(), 1u);
    EXPECT_EQ(parsed.Document.MapList[0]->Name, L"M");
    EXPECT_EQ(parsed.Document.MapList[0]->Areas.size(), 2u);
}

TEST(ReadHTMLDocument, FormControls) {
    TParsed parsed(
        "<form action=go><select name=s><option value=1>a<option selected> b </select>"
        "<textarea><b>x</b>&amp;\r\nline two</textarea></form><input name=outside>");
    // The control outside the FORM joins an implicit form of its own.
    ASSERT_EQ(parsed.Document.Forms.size(), 2u);
    const ThtmlForm& form = *parsed.Document.Forms[0];
    EXPECT_EQ(form.Action, L"go");
    EXPECT_EQ(form.Method, L"Get");
    ASSERT_EQ(form.Controls.size(), 2u);
    const auto* select = dynamic_cast<const TComboFormControlObj*>(form.Controls[0].get());
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->Options.size(), 2u);
    EXPECT_EQ(select->Options[0].Text, L"a");
    EXPECT_EQ(select->Options[0].Value, L"1");
    EXPECT_FALSE(select->Options[0].Selected);
    EXPECT_EQ(select->Options[0].OptionAttributes, std::vector<std::wstring>{L"VALUE=1"});
    EXPECT_EQ(select->Options[1].Text, L"b");
    EXPECT_EQ(select->Options[1].Value, L"b");
    EXPECT_TRUE(select->Options[1].Selected);
    const auto* area = dynamic_cast<const TTextAreaFormControlObj*>(form.Controls[1].get());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->InitialText, L"<b>x</b>&\r\nline two");
    const TSection& outside = parsed.Text(1);
    ASSERT_EQ(outside.Controls.size(), 1u);
    EXPECT_EQ(&outside.Controls[0]->Form, parsed.Document.Forms[1].get());
}

// A META charset applies to the text after it; text before it keeps its
// decoding. Cyrillic "Da" is C4 E0 in code page 1251.
TEST(ReadHTMLDocument, MetaCharsetDecodesWhatFollows) {
    std::vector<std::wstring> metas;
    THtmlParserEvents events;
    events.Meta = [&](const std::wstring& httpEq, const std::wstring& name, const std::wstring& content) {
        metas.push_back(httpEq + L"|" + name + L"|" + content);
    };
    TParsed parsed("\xC4\xE0<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\xC4\xE0",
                   events);
    EXPECT_EQ(parsed.Text(0).Chars, L"\u00C4\u00E0\u0414\u0430");
    EXPECT_EQ(metas, std::vector<std::wstring>{L"Content-Type||text/html; charset=windows-1251"});
    TParsed unknown("<meta charset=\"no-such-set\">\xC4");
    EXPECT_EQ(unknown.Text(0).Chars, L"\u00C4");
}

TEST(ReadHTMLDocument, HoverRulesTrackTheMouse) {
    EXPECT_FALSE(TParsed("<style>a {color:red}</style><a href=x>l</a>").Document.LinksActive);
    EXPECT_TRUE(TParsed("<style>a:hover {color:red}</style><a href=x>l</a>").Document.LinksActive);
}

TEST(ReadHTMLDocument, BorderedInlineElementsAreBoxes) {
    const std::string html =
        "<p>a<span style=\"border:2px solid red; padding:10%\">bc</span><b>d</b><font style=\"border:1px solid\">e";
    TParsed parsed(html);
    ASSERT_EQ(parsed.Document.InlineList.size(), 2u) << "the B has no border";
    const InlineRec& span = parsed.Document.InlineList[0];
    EXPECT_EQ(span.StartBDoc, static_cast<int>(html.find("bc")));
    EXPECT_EQ(span.EndBDoc, static_cast<int>(html.find("<b>")));
    EXPECT_EQ(span.MargArray[piBorderLeftWidth], 2);
    EXPECT_EQ(span.MargArray[piPaddingTop], 20) << "a percentage of 200 pixels";
    EXPECT_NE(span.ID, parsed.Document.InlineList[1].ID);
    EXPECT_EQ(parsed.Document.InlineList[1].EndBDoc, -1) << "never closed";
}

TEST(ReadHTMLDocument, LinksStyleSheetsAndBase) {
    std::vector<std::wstring> links, requested;
    THtmlParserEvents events;
    events.Link = [&](const std::wstring& rel, const std::wstring& rev, const std::wstring& href) {
        links.push_back(rel + L"|" + rev + L"|" + href);
    };
    events.StreamRequest = [&](const std::wstring& src, std::string& bytes) {
        requested.push_back(src);
        bytes = "p { color: red }";
        return true;
    };
    TParsed parsed(
        "<link rel=stylesheet media=print href=p.css><link media=print rel=stylesheet href=q.css>"
        "<link rel=stylesheet media=\"screen, print\" href=s.css><link rel=StyleSheet media=Screen href=t.css>"
        "<style>b { color: lime } i { x: \"</b>\" }</style>after<base href=a target=t1><base href=b>",
        events);
    // MEDIA without "screen" or "all" (case counts) ends the reading of the attributes.
    EXPECT_EQ(links, (std::vector<std::wstring>{L"stylesheet||", L"||", L"stylesheet||s.css", L"StyleSheet||"}));
    EXPECT_EQ(requested, std::vector<std::wstring>{L"s.css"});
    EXPECT_EQ(parsed.Document.Styles.Find(L"p")->Props[piColor], TPropValue(clRed)) << "the linked sheet";
    EXPECT_EQ(parsed.Document.Styles.Find(L"b")->Props[piColor], TPropValue(clLime)) << "the style element";
    EXPECT_EQ(parsed.Text(0).Chars, L"after");
    EXPECT_EQ(parsed.Parser.Base, L"b");
    EXPECT_EQ(parsed.Parser.BaseTarget, L"t1");
}

TEST(ReadHTMLDocument, ScriptsAndObjects) {
    std::vector<std::wstring> scripts, objects;
    bool wantPanel = false;
    THtmlParserEvents events;
    events.Script = [&](const std::wstring& name, const std::wstring& type, const std::wstring& src,
                        const std::wstring& script) { scripts.push_back(name + L"|" + type + L"|" + src + L"|" + script); };
    events.ObjectTag = [&](const std::vector<std::wstring>& attributes, const std::vector<std::wstring>& params,
                           TPanelObj&) {
        for (const auto& line : attributes) objects.push_back(line);
        for (const auto& line : params) objects.push_back(line);
        return wantPanel;
    };
    const std::string html =
        "<script language=js>if (a<b) x();\r\n<!-- c --></SCRIPT >s"
        "<object id=o><param name=a value=1><param name=b>fallback</object>";
    TParsed shown(html, events);
    EXPECT_EQ(scripts, std::vector<std::wstring>{L"|js||if (a<b) x();\r\n<!-- c -->"});
    EXPECT_EQ(objects, (std::vector<std::wstring>{L"ID=o", L"a=1", L"b"}));
    EXPECT_EQ(shown.Text(0).Chars, L"sfallback");
    wantPanel = true;
    TParsed panel(html, events);
    EXPECT_EQ(panel.Text(0).Chars, L"s\x04");
    EXPECT_EQ(panel.Text(0).Images.at(0)->Kind, Symbol::ObjectSy);
    EXPECT_EQ(panel.Document.Panels.size(), 1u) << "a panel the application refused is no longer listed";
}

TEST(ReadHTMLDocument, OverFourHundredLinksAreNoTabStops) {
    for (int links : {400, 401}) {
        std::string html;
        for (int i = 0; i < links; ++i) html += "<a href=x" + std::to_string(i) + ">l</a> ";
        TParsed parsed(html);
        EXPECT_EQ(parsed.Document.NoLinkTabStops, links > 400) << links;
    }
}

TEST(ReadHTMLDocument, PlainTextKeepsEveryLineLiterally) {
    TBuffer buffer(std::string("<b>&amp;\r\n\r\n") + std::string(1000, 'x') + "\n\x08", L"t.txt");
    ThtDocument document;
    THtmlParser(buffer).ParseText(document);
    const auto& body = static_cast<const TBlock&>(*document.Sections().front());
    const auto& pre = static_cast<const TBlock&>(*body.BlockCell->Sections().at(0));
    const auto& lines = pre.BlockCell->Sections();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(static_cast<const TSection&>(*lines[0]).Chars, L"<b>&amp;");
    EXPECT_EQ(static_cast<const TSection&>(*lines[1]).Chars, L"");
    EXPECT_EQ(static_cast<const TSection&>(*lines[2]).Chars, std::wstring(1000, L'x'));
    EXPECT_EQ(static_cast<const TSection&>(*lines[3]).Chars, L"?");  // no marker characters from the text
}

}  // namespace
