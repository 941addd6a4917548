#include <gtest/gtest.h>

#include <climits>

#include "html/HtmlDocument.h"

using namespace kf;

namespace {

// The runs as one text: links as [text](href), breaks as "|".
std::wstring Shape(const THtmlDocument& document) {
    std::wstring shape;
    for (const THtmlRun& run : document.Runs)
        shape += run.Break ? L"|" : run.Href.empty() ? run.Text : L"[" + run.Text + L"](" + run.Href + L")";
    return shape;
}

}  // namespace

TEST(HtmlDocument, TextLinksAndBreaks) {
    const struct {
        const wchar_t* html;
        const wchar_t* shape;
    } cases[] = {
        {L"  Hello \r\n  world  ", L"Hello world"},
        {L"<p>One</p><p>Two</p>", L"One|Two|"},
        {L"a<br>b<br><br>c", L"a|b||c"},
        {L"See <a href=\"next.htm\">the next page</a>.", L"See [the next page](next.htm)."},
        {L"<A HREF='x.htm'>x</A> <a href=y.htm>y</a>", L"[x](x.htm) [y](y.htm)"},
        {L"&lt;b&gt; &amp; &#233;&#x41;&copy; &bogus; &#;", L"<b> & \u00E9A\u00A9 &bogus; &#;"},
        {L"<head><title> The  title </title><style>p{}</style><script>if (a<b) x();</script></head>Body",
         L"Body"},
        {L"<!-- a <p> comment -->text<!DOCTYPE html><?xml x?>", L"text"},
        {L"1 < 2 and 3 > 2", L"1 < 2 and 3 > 2"},
        {L"<unknown attr=\"a>b\">kept</unknown>", L"kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.html)));
        THtmlDocument document;
        ASSERT_TRUE(ParseHtml(c.html, document).Ok);
        EXPECT_EQ(Shape(document), c.shape);
    }
    THtmlDocument titled;
    ParseHtml(L"<title> The \n title </title>", titled);
    EXPECT_EQ(titled.Title, L"The title");
}

// What came before an unclosed tag or comment stays; only a document over
// the size the viewer takes is refused, and it leaves the shown one.
TEST(HtmlDocument, AnUnclosedTagOrCommentKeepsWhatCameBefore) {
    const struct {
        std::wstring html;
        std::wstring shape;
        const wchar_t* title;
    } cases[] = {
        {L"text <a href=\"x", L"text", L""},
        {L"<p>text <p", L"text|", L""},
        {L"ab<!-- never closed", L"ab", L""},
        {L"a<script>while(1);", L"a", L""},
        {L"<title>no end", L"", L"no end"},
        {std::wstring(L"nul\0here", 8), L"nul\uFFFDhere", L""},
        {std::wstring(100000, L'<') + L"a", std::wstring(99999, L'<'), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.html.substr(0, 40)));
        THtmlDocument document;
        EXPECT_TRUE(ParseHtml(c.html, document).Ok);
        EXPECT_EQ(Shape(document), c.shape);
        EXPECT_EQ(document.Title, c.title);
    }
    THtmlDocument document;
    ParseHtml(L"<title>kept</title>old", document);
    THtmlParseResult result = ParseHtml(std::wstring(kMaxHtmlLength + 1, L'a'), document);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.ErrorOffset, kMaxHtmlLength);
    EXPECT_EQ(document.Title, L"kept");
    EXPECT_EQ(Shape(document), L"old");
}

TEST(HtmlDocument, MetaRefresh) {
    const struct {
        const wchar_t* content;
        bool present;
        int delay;
        const wchar_t* url;
    } cases[] = {
        {L"5; url=next.htm", true, 5, L"next.htm"},
        {L" 0;URL='page two.htm' ", true, 0, L"page two.htm"},
        {L"3, url = \"a.htm\"", true, 3, L"a.htm"},
        {L"10", true, 10, L""},
        {L"1234567; url=x", true, 1234567, L"x"},
        {L"99999999999; url=x", true, INT_MAX, L"x"},
        {L"soon; url=x", false, 0, L""},
        {L"", false, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.content)));
        auto refresh = ParseMetaRefresh(c.content);
        ASSERT_EQ(refresh.has_value(), c.present);
        if (!refresh) continue;
        EXPECT_EQ(refresh->Delay, c.delay);
        EXPECT_EQ(refresh->Url, c.url);
    }
    THtmlDocument document;
    ParseHtml(L"<meta http-equiv=\"Refresh\" content=\"2; url=b.htm\"><meta http-equiv=refresh content=\"1; url=c.htm\">"
              "<meta http-equiv=REFRESH content=\"soon; url=d.htm\">",
              document);
    // The last refresh element counts; one without a number does not.
    ASSERT_TRUE(document.Refresh);
    EXPECT_EQ(document.Refresh->Url, L"c.htm");
}
