// The document tree the parser builds, compared as text dumps: flow
// content, lists, inline content, preformatted text and tables.
#include <gtest/gtest.h>

#include "tests/html/TreeDump.h"

using namespace kf;

namespace {

struct TTreeCase {
    const wchar_t* Html;
    const wchar_t* Dump;
};

void ExpectDumps(const std::vector<TTreeCase>& cases) {
    for (const TTreeCase& c : cases) EXPECT_EQ(test::ParseAndDump(c.Html), c.Dump) << c.Html;
}

TEST(ReadHTMLTree, Blocks) {
    ExpectDumps({
        {L"<p>a<p>b",
         L"block p\n"
         L"  section \"a\"\n"
         L"block p\n"
         L"  section \"b\"\n"},
        {L"<p><p><p>x",
         L"block p\n"
         L"  section \"x\"\n"},
        {L"<p>a<div>b</div>c",
         L"block p\n"
         L"  section \"a\"\n"
         L"block div\n"
         L"  section \"b\"\n"
         L"section \"c\"\n"},
        // The automatic margin of the last paragraph moves to its container.
        {L"<div>a<p>b</div>c",
         L"block div margin-bottom=14\n"
         L"  section \"a\"\n"
         L"  block p margin-bottom=0\n"
         L"    section \"b\"\n"
         L"section \"c\"\n"},
        // An absolutely positioned paragraph is passed over for the one before it.
        {L"<div><p>a<p style=\"position:absolute\">b</div>",
         L"block div margin-bottom=14\n"
         L"  block p margin-bottom=0\n"
         L"    section \"a\"\n"
         L"  block p\n"
         L"    section \"b\"\n"},
        {L"<form>a<form>b</form>",
         L"block form\n"
         L"  section \"a\"\n"
         L"block form\n"
         L"  section \"b\"\n"},
        {L"<center>c</center>d</center>",
         L"section \"c\"\n"
         L"section \"d\"\n"},
        {L"x<body text=red bgcolor=white topmargin=300>y",
         L"section \"xy\"\n"},
        {L"<body text=red bgcolor=white topmargin=300>y",
         L"section \"y\"\n"},
        // An empty heading leaves nothing behind; one with a name stays for its links.
        {L"<h2>A<h2><h3>B<h4 id=x></h4>",
         L"block h2\n"
         L"  section \"A\"\n"
         L"block h3\n"
         L"  section \"B\"\n"
         L"block h4\n"},
        {L"<h3 align=middle>h</h3><h9>t",
         L"block h3\n"
         L"  section \"h\"\n"
         L"section \"t\"\n"},
        {L"<legend>l</legend>",
         L"section \"l\"\n"},
        {L"<fieldset><legend>L</legend>body</fieldset>",
         L"fieldset fieldset\n"
         L"  legend\n"
         L"    section \"L\"\n"
         L"  section \"body\"\n"},
        {L"<section>s</section>",
         L"block section\n"
         L"  section \"s\"\n"},
        {L"<p>a</p><hr align=center><p>b",
         L"block p\n"
         L"  section \"a\"\n"
         L"hrblock hr\n"
         L"  rule hr\n"
         L"block p\n"
         L"  section \"b\"\n"},
    });
}

TEST(ReadHTMLTree, Lists) {
    ExpectDumps({
        {L"<ol start=5><li>a<li>b</ol>",
         L"block ol\n"
         L"  item li #5 type=1 level=1\n"
         L"    section \"a\"\n"
         L"  item li #6 type=1 level=1\n"
         L"    section \"b\"\n"},
        {L"<ol><li value=10>a<li>b</ol>",
         L"block ol\n"
         L"  item li #10 type=1 level=1\n"
         L"    section \"a\"\n"
         L"  item li #11 type=1 level=1\n"
         L"    section \"b\"\n"},
        {L"<ol type=a><li>a<li value=0>b</ol>",
         L"block ol\n"
         L"  item li #1 type=a level=1\n"
         L"    section \"a\"\n"
         L"  item li #2 type=a level=1\n"
         L"    section \"b\"\n"},
        {L"<ul type=none><li>a</ul><ul plain><li>b</ul>",
         L"block ul\n"
         L"  item li #1 type=1 level=1 plain\n"
         L"    section \"a\"\n"
         L"block ul\n"
         L"  item li #1 type=1 level=1 plain\n"
         L"    section \"b\"\n"},
        {L"<ul></ul>",
         L"block ul\n"},
        {L"<ul><li></ul>",
         L"block ul\n"
         L"  item li #1 type=1 level=1\n"
         L"    section \"{nbsp}\"\n"},
        {L"<li>a<li>b",
         L"item li #1 type=1 level=0\n"
         L"  section \"a\"\n"
         L"item li #1 type=1 level=0\n"
         L"  section \"b\"\n"},
        {L"<li>a<p>b",
         L"item li #1 type=1 level=0\n"
         L"  section \"a\"\n"
         L"block p\n"
         L"  section \"b\"\n"},
        {L"<ul><li>a<hr>b</ul>",
         L"block ul\n"
         L"  item li #1 type=1 level=1\n"
         L"    section \"a\"\n"
         L"  hrblock hr\n"
         L"    rule hr\n"
         L"  section \"b\"\n"},
        {L"<dl><dt>t<dd>d</dl>",
         L"block dl\n"
         L"  item dt #1 type=1 level=1\n"
         L"    section \"t\"\n"
         L"  item dd #2 type=1 level=1\n"
         L"    section \"d\"\n"},
        // A nested list gives up its automatic bottom margin.
        {L"<ul><li>a<ul><li>b</ul>c</ul>",
         L"block ul\n"
         L"  item li #1 type=1 level=1\n"
         L"    section \"a\"\n"
         L"    block ul margin-bottom=0\n"
         L"      item li #1 type=1 level=2\n"
         L"        section \"b\"\n"
         L"    section \"c\"\n"},
    });
}

TEST(ReadHTMLTree, Inline) {
    ExpectDumps({
        {L"<b>a<i>b</b>c</i>",
         L"section \"a{i}b{i}c{body}\"\n"},
        {L"<a href=x>a<a href=y>b</a>",
         L"section \"{a x}a{a y}{a}b{/a}{body}\"\n"},
        {L"<a name=#top>t</a>",
         L"section \"t{body}\"\n"},
        {L"<select><option>a<option selected> b </select>",
         L"section \"{ctl}\"\n"},
        {L"<select><option>a<td>x",
         L"section \"{ctl}x\"\n"},
        {L"<textarea><b>x</b>&amp;</textarea>",
         L"section \"{ctl}\"\n"},
        {L"<map name=m><area><area></map>",
         L""},
        {L"<map name=m><b><i><u></map>",
         L""},
        {L"<div></div><wbr>",
         L"block div\n"},
        // BUTTON is a push button captioned with its text.
        {L"<button>go</button>after",
         L"section \"{ctl}after\"\n"},
        // Inline elements and controls made blocks stand on their own lines.
        {L"a<label style=\"display:block\">L</label>b<input style=\"display:block\">c",
         L"section \"a\"\n"
         L"section \"L\"\n"
         L"section \"b\"\n"
         L"section \"{ctl}\"\n"
         L"section \"c\"\n"},
        {L"a<br>b<br clear=all>c",
         L"section \"a{br}\"\n"
         L"section \"b\"\n"
         L"section \"c\" clear=all\n"},
        {L"x<page>y",
         L"section \"x\"\n"
         L"page body\n"
         L"section \"y\"\n"},
    });
}

TEST(ReadHTMLTree, Pre) {
    ExpectDumps({
        {L"<pre>\na  b\n&lt;b&gt;\n</pre>",
         L"block pre\n"
         L"  pre \"a  b\"\n"
         L"  pre \"<b>\"\n"},
        {L"<pre>a<b>b</b>c</pre>",
         L"block pre\n"
         L"  pre \"a{b}b{pre}c\"\n"},
        {L"<pre><tt>x</tt></pre>",
         L"block pre\n"
         L"  pre \"x\"\n"},
        {L"<pre><font color=red>x</pre>y",
         L"block pre\n"
         L"  pre \"x\"\n"
         L"section \"y\"\n"},
        {L"<pre>a<table>",
         L"block pre\n"
         L"  pre \"a\"\n"
         L"tableblock table\n"
         L"  table table\n"},
        // A line end right after the tag is markup; after a font tag it is a line.
        {L"<pre><b>\nx</b></pre>",
         L"block pre\n"
         L"  pre \"\"\n"
         L"  pre \"x{pre}\"\n"},
        {L"<pre>a<br>\nb</pre>",
         L"block pre\n"
         L"  pre \"a\"\n"
         L"  pre \"b\"\n"},
    });
}

TEST(ReadHTMLTree, Tables) {
    ExpectDumps({
        {L"<p>a<table>",
         L"block p margin-bottom=0\n"
         L"  section \"a\"\n"
         L"tableblock table\n"
         L"  table table\n"},
        {L"<table><td>a<td>b</table>",
         L"tableblock table\n"
         L"  table table\n"
         L"    row\n"
         L"      cell td align=left\n"
         L"        section \"a\"\n"
         L"      cell td align=left\n"
         L"        section \"b\"\n"},
        {L"<table><tr><td>a</table>b",
         L"tableblock table\n"
         L"  table table\n"
         L"    row\n"
         L"      cell td align=left\n"
         L"        section \"a\"\n"
         L"section \"b\"\n"},
        {L"<table>x<tr><td>a</table>",
         L"section \"x\"\n"
         L"tableblock table\n"
         L"  table table\n"
         L"    row\n"
         L"      cell td align=left\n"
         L"        section \"a\"\n"},
        {L"<table><tfoot><tr><td>f</tfoot><tbody><tr><td>b</table>",
         L"tableblock table\n"
         L"  table table\n"
         L"    row\n"
         L"      cell td align=left\n"
         L"        section \"b\"\n"
         L"    row foot\n"
         L"      cell td align=left\n"
         L"        section \"f\"\n"},
        {L"<table><tr><td>a<thead><tr><td>h</table>",
         L"tableblock table\n"
         L"  table table\n"
         L"    row\n"
         L"      cell td align=left\n"
         L"        section \"a\"\n"
         L"    row\n"
         L"      cell td align=left\n"
         L"        section \"h\"\n"},
        {L"<table><col align=right><tr><td>a<td align=center>b</table>",
         L"tableblock table\n"
         L"  table table\n"
         L"    col right\n"
         L"    row\n"
         L"      cell td align=right\n"
         L"        section \"a\"\n"
         L"      cell td align=center\n"
         L"        section \"b\"\n"},
        {L"<table><colgroup span=3></table>",
         L"tableblock table\n"
         L"  table table\n"
         L"    col \n"
         L"    col \n"
         L"    col \n"},
        {L"<table><tr><td>a</td><col></table>",
         L"tableblock table\n"
         L"  table table\n"
         L"    row\n"
         L"      cell td align=left\n"
         L"        section \"a\"\n"},
        {L"<table><th>h<td>d</table>",
         L"tableblock table\n"
         L"  table table\n"
         L"    row\n"
         L"      cell th align=center\n"
         L"        section \"h\"\n"
         L"      cell td align=left\n"
         L"        section \"d\"\n"},
        {L"<table><caption align=bottom>c</caption><td>x</table>",
         L"tablecaption table bottom\n"
         L"  tableblock table\n"
         L"    table table\n"
         L"      row\n"
         L"        cell td align=left\n"
         L"          section \"x\"\n"
         L"  block caption\n"
         L"    section \"c\"\n"},
    });
}

}  // namespace
