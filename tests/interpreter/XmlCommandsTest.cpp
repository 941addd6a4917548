// The XML and INI query commands and "Edit XML File", run from scripts
// against files of a temporary folder.
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/UserToken.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestLinks.h"
#include "tests/interpreter/ScriptRunner.h"
#include "xml/XmlDom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>

namespace kf::test {
namespace {

const std::string kShop =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<shop>\r\n"
    "  <book id=\"1\"><title>A</title></book>\r\n"
    "  <book id=\"2\"><title>B\r\nC</title></book>\r\n"
    "  <book id=\"3\"><title>D</title></book>\r\n"
    "</shop>\r\n";

class XmlCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir / L"shop.xml";
        WriteBytes(file, kShop);
    }
    std::wstring Run(const std::wstring& command, std::vector<std::wstring> parameters,
                     const std::wstring& result = L"R") {
        TScriptRunner runner;
        runner.RunLines({{command, std::move(parameters)}});
        return TScriptRunner::Var(result);
    }
    void Edit(const std::wstring& path, const std::wstring& text, const std::wstring& attributes, int code,
              bool all = false, bool keep = false, bool backup = false, int format = 2) {
        const wchar_t* flags[] = {L"FALSE", L"TRUE"};
        TScriptRunner runner;
        runner.RunLines({{L"Edit XML File",
                          {file, L"utf-8", std::to_wstring(format), path, text, attributes, std::to_wstring(code),
                           flags[all], flags[keep], flags[backup]}}});
    }
    std::string Content() const { return ReadBytes(file); }
    // "Edit XML File" with these parameters after the file, "LASTERROR"
    // emptied first: what it told, which the trace holds too.
    std::wstring EditTold(std::vector<std::wstring> parameters) {
        parameters.insert(parameters.begin(), file);
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"LASTERROR", L""}}, {L"Edit XML File", std::move(parameters)}});
        const std::wstring told = TScriptRunner::Var(L"LASTERROR");
        if (!told.empty()) EXPECT_TRUE(runner.TraceHas(L"Edit XML File: " + told)) << told;
        return told;
    }

    TempDir dir;
    std::wstring file;
};

TEST_F(XmlCommandsTest, GetXmlFileSettings) {
    struct TCase {
        const wchar_t *Path, *Attribute, *Result;
    } cases[] = {
        {L"shop\\book", L"", L"D\nB\nC\nA"},  // the last match first
        {L"shop\\book\\title", L"", L"A"},     // an inner step takes the first book
        {L"shop\\book", L"id", L"3\n2\n1"},
        {L"shop", L"", L"\n  A\n  B\nC\n  D\n"},
        {L"Shop\\book", L"id", L""},
        {L"shop\\none\\title", L"", L""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Run(L"Get XML File Settings", {L"R", file, c.Path, c.Attribute}),
                  ReplaceAll(c.Result, L"\n", L"$NEWLINE$"))
            << c.Path;
    EXPECT_EQ(Run(L"Get XML File Settings", {L"R", dir / L"missing.xml", L"shop", L""}), L"");
}

TEST_F(XmlCommandsTest, EvaluateXPathQuery) {
    struct TCase {
        const wchar_t *Query, *Kind, *Result;
    } cases[] = {
        {L"book[@id='2']/title", L"3", L"B\nC"},
        {L"book/@id", L"2", L"1$NEWLINE$2$NEWLINE$3"},
        {L"book[3] + title", L"0", L"<title>D</title>"},
        {L"book[3]+title", L"1", L"title"},
        {L"none + title", L"1", L""},
        {L"book[0]", L"1", L""},  // a malformed query: the variable is made, and stays empty
        {L"//title[1]", L"1", L"title$NEWLINE$title$NEWLINE$title"},  // the first of each parent
    };
    for (const TCase& c : cases) EXPECT_EQ(Run(L"Evaluate XPath Query", {file, c.Query, L"R", c.Kind}), c.Result) << c.Query;
}

// A malformed expression leaves the variable as it was and says why, in
// the trace and in "LASTERROR"; the script goes on. Each expression is
// checked before anything is selected: one after an expression that
// selects nothing, or of a query on a file that is not there, is refused
// as well.
TEST_F(XmlCommandsTest, AMalformedXPathQueryIsTold) {
    const std::wstring missing = dir / L"missing.xml";
    const struct {
        const wchar_t* Query;
        const std::wstring& File;
    } cases[] = {
        {L"//[", file},
        {L"book[0]", file},
        {L"book + //[", file},
        {L"descendant::title[1]", file},
        {L"(//title)[1]", file},
        {L"none + //[", file},
        {L"none + title[@id='1' or @id='2']", file},
        {L"book[0]", missing},
        {L"book + descendant::title", missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Query + (L" on " + c.File));
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"R", L"kept"}},
                         {L"Set Variable", {L"LASTERROR", L""}},
                         {L"Evaluate XPath Query", {c.File, c.Query, L"R", L"1"}},
                         {L"Set Variable", {L"AFTER", L"ran"}}});
        EXPECT_EQ(TScriptRunner::Var(L"R"), L"kept");
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
        const std::wstring told = TScriptRunner::Var(L"LASTERROR"), start = L"the XPath query was not run: ";
        EXPECT_TRUE(told.starts_with(start) && told.size() > start.size()) << told;
        EXPECT_TRUE(runner.TraceHas(L"Evaluate XPath Query: " + told));
    }
}

// Only a file that is not there reads as the empty text: a name that is
// there but cannot be read as a file (a folder) leaves the variable as it
// was and says why.
TEST_F(XmlCommandsTest, AReadOfANameThatIsNoFileSaysWhy) {
    const std::wstring folder = dir / L"folder.xml";
    std::filesystem::create_directory(folder);
    for (const TLine& line : {TLine{L"Get XML File Settings", {L"R", folder, L"shop\\book", L""}},
                              TLine{L"Evaluate XPath Query", {folder, L"book", L"R", L"1"}}}) {
        SCOPED_TRACE(line.Command);
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"R", L"kept"}}, line, {L"Set Variable", {L"AFTER", L"ran"}}});
        EXPECT_EQ(TScriptRunner::Var(L"R"), L"kept");
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
        const std::wstring told = TScriptRunner::Var(L"LASTERROR");
        EXPECT_TRUE(told.starts_with(L"Cannot read file \"" + folder + L"\": ")) << told;
        EXPECT_TRUE(runner.TraceHas(line.Command + L": " + told)) << told;
    }
    const std::wstring missing = dir / L"missing.xml";
    for (const TLine& line : {TLine{L"Get XML File Settings", {L"R", missing, L"shop\\book", L""}},
                              TLine{L"Evaluate XPath Query", {missing, L"book", L"R", L"1"}}}) {
        SCOPED_TRACE(line.Command);
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"R", L"kept"}}, line});
        EXPECT_EQ(TScriptRunner::Var(L"R"), L"");
    }
}

// An edit that would give the file the path's first name as its document
// element, where the file's is another (a letter-case slip is enough),
// leaves the file as it is and says why: a new document element would
// throw away everything the file holds.
// Nor does a change or a deletion pass over a path under another document
// element in silence: it is a wrong path for the file, whatever the code.
TEST_F(XmlCommandsTest, AnEditNeverReplacesTheDocumentElement) {
    const std::string config = "<configuration><keep>important</keep></configuration>";
    for (const wchar_t* code : {L"0", L"1", L"2", L"3", L"4"}) {
        SCOPED_TRACE(code);
        WriteBytes(file, config);
        TScriptRunner runner;
        runner.RunLines({{L"Edit XML File", {file, L"utf-8", L"0", L"Configuration\\add", L"", L"\"key,k\"", code,
                                             L"FALSE", L"TRUE", L"FALSE"}},
                         {L"Set Variable", {L"AFTER", L"ran"}}});
        EXPECT_EQ(Content(), config);
        const std::wstring told = TScriptRunner::Var(L"LASTERROR");
        EXPECT_TRUE(told.starts_with(L"The document element of \"" + file + L"\" is <configuration>")) << told;
        EXPECT_TRUE(runner.TraceHas(L"Edit XML File: " + told));
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
    }
}

// A file without its document element is no XML document: a deletion by a
// path of one name, which could only ever take it, is refused and says so,
// the bytes kept, whether or not the element holds the text and attributes
// asked for; one that did not match (an empty text above all, which an
// element with children never holds) deleted nothing and said nothing.
TEST_F(XmlCommandsTest, ADeletionNeverTakesTheDocumentElement) {
    const std::string config = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<configuration version=\"2\">"
                               "<keep>important</keep></configuration>";
    const struct {
        const wchar_t *Text, *Attributes, *All;
    } cases[] = {
        {L"nosuch", L"\"version,2\"", L"FALSE"},     {L"", L"", L"TRUE"},
        {L"", L"\"version,2\"", L"FALSE"},           {L"important", L"", L"FALSE"},
        {L"important", L"\"version,2\"", L"FALSE"},  {L"important", L"\"version,2\"", L"TRUE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.Text) + L" " + c.Attributes + L" " + c.All);
        WriteBytes(file, config);
        const std::wstring told =
            EditTold({L"UTF-8", L"0", L"configuration", c.Text, c.Attributes, L"3", c.All, L"TRUE", L"FALSE"});
        EXPECT_EQ(Content(), config);
        EXPECT_EQ(told, L"<configuration> is the document element of \"" + file +
                            L"\", which a file cannot do without; nothing was deleted");
    }
}

// A file whose prefixed names are all bound by a declaration, as the .NET
// configuration reader and other readers of XML namespaces need them, keeps
// them so: an edit that would give a name a prefix no declaration binds
// where it stands, or take such a declaration away, is refused and says
// why, the bytes kept. A file that had such a name already is edited as
// before.
TEST_F(XmlCommandsTest, AnEditLeavesNoPrefixUnbound) {
    const std::string config = "<configuration xmlns:x=\"urn:x\"><x:keep/><keep/></configuration>";
    const struct {
        const wchar_t *Path, *Attributes, *Code;
        bool Refused;
    } cases[] = {
        {L"configuration\\y:add", L"", L"0", true},
        {L"configuration\\a:b:c", L"", L"2", true},
        {L"configuration\\keep", L"\"y:id,1\"", L"0", true},
        {L"configuration", L"\"xmlns:x,urn:x\"", L"4", true},
        {L"configuration", L"", L"4", true},
        {L"configuration", L"\"xmlns:x,\"", L"1", true},
        {L"configuration\\x:add", L"\"x:id,1\",\"xml:lang,en\"", L"0", false},
        {L"configuration\\keep", L"\"xmlns:y,urn:y\",\"y:id,1\"", L"0", false},
        {L"configuration\\keep\\y:add", L"\"xmlns:y,urn:y\"", L"0", false},
        // The reserved names, and one attribute twice under two prefixes.
        {L"configuration", L"\"xmlns:xml,urn:x\"", L"0", true},
        {L"configuration", L"\"xmlns:xmlns,urn:x\"", L"0", true},
        {L"configuration", L"\"xmlns:y,http://www.w3.org/XML/1998/namespace\"", L"0", true},
        {L"configuration", L"\"xmlns:y,http://www.w3.org/2000/xmlns/\"", L"0", true},
        {L"configuration", L"\"xmlns,http://www.w3.org/2000/xmlns/\"", L"0", true},
        {L"configuration\\keep", L"\"xmlns:y,urn:x\",\"x:id,1\",\"y:id,2\"", L"0", true},
        {L"configuration", L"\"xmlns:xml,http://www.w3.org/XML/1998/namespace\"", L"0", false},
        {L"configuration\\keep", L"\"xmlns:y,urn:y\",\"x:id,1\",\"y:id,2\"", L"0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.Path) + L" " + c.Attributes + L" " + c.Code);
        WriteBytes(file, config);
        const std::wstring told = EditTold({L"", L"0", c.Path, L"", c.Attributes, c.Code, L"FALSE", L"TRUE", L"FALSE"});
        EXPECT_EQ(Content() == config, c.Refused);
        EXPECT_EQ(told.starts_with(L"The edit of \"" + file + L"\" would leave the name \""), c.Refused) << told;
    }
    const std::string unbound = "<r><z:a/></r>";
    WriteBytes(file, unbound);
    Edit(L"r\\z:b", L"", L"", 0);
    EXPECT_NE(Content(), unbound);
    file = dir / L"new.xml";
    Edit(L"y:config", L"", L"", 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Every operation code, by paths of one, two and three names, one through
// an element that is not there, in each format, on a file, on a file of a
// declaration alone and where there is none: the file the edit leaves is
// the one it found or one that reads, under the path's document element.
TEST_F(XmlCommandsTest, EveryEditLeavesAFileThatReadsUnderItsDocumentElement) {
    const std::string config = "<configuration><keep>important</keep></configuration>";
    const std::string declared = "<?xml version=\"1.0\"?>\r\n";
    const wchar_t* paths[] = {L"configuration", L"configuration\\keep", L"configuration\\keep\\inner",
                              L"configuration\\none\\inner"};
    for (const std::optional<std::string>& before : {std::optional(config), std::optional(declared),
                                                     std::optional<std::string>()}) {
        for (const wchar_t* code : {L"0", L"1", L"2", L"3", L"4", L"7"}) {
            for (const wchar_t* path : paths) {
                for (const wchar_t* format : {L"0", L"2", L"5"}) {
                    SCOPED_TRACE(before.value_or("no file") + " " + WideToUtf8(std::wstring(code) + L" " + path +
                                                                                 L" " + format));
                    std::filesystem::remove(file);
                    if (before) WriteBytes(file, *before);
                    TScriptRunner runner;
                    runner.RunLines({{L"Edit XML File", {file, L"UTF-8", format, path, L"important", L"", code,
                                                         L"TRUE", L"FALSE", L"FALSE"}}});
                    if (!std::filesystem::exists(file) || (before && Content() == *before)) continue;
                    const xml::XmlDocument document = xml::NewXmlDocument();
                    ASSERT_TRUE(document->loadFromStream(Content())) << Content();
                    ASSERT_TRUE(document->documentElement()) << Content();
                    EXPECT_EQ(document->documentElement()->nodeName(), L"configuration") << Content();
                }
            }
        }
    }
}

// An XML command that cannot do what it was asked says why, in the trace
// and in "LASTERROR", and the script goes on: the file is left as it was,
// and the result variable keeps what it had.
TEST_F(XmlCommandsTest, AnXmlCommandThatFailsSaysWhy) {
    const std::string entity = "<!DOCTYPE shop [<!ENTITY n \"1\">]><shop><book>&n;</book></shop>";
    const auto edit = [&](const wchar_t* path, const wchar_t* attributes) {
        return TLine{L"Edit XML File", {file, L"utf-8", L"0", path, L"x", attributes, L"0", L"FALSE", L"TRUE", L"FALSE"}};
    };
    const struct {
        const char* Label;
        std::string Content;
        TLine Line;
        std::wstring Told;  // how "LASTERROR" begins
        std::optional<DWORD> Held = std::nullopt;  // the sharing of a handle that holds the file open
    } cases[] = {
        {"a held file", kShop, edit(L"shop\\book\\title", L""), L"The edit of \"" + file + L"\" was not saved: ",
         FILE_SHARE_READ},
        {"a read of a name no reader takes", kShop, {L"Get XML File Settings", {L"R", file, L"shop\\my book", L""}},
         L"\"my book\" is not an XML name; nothing was read"},
        {"a read of an attribute name no reader takes", kShop,
         {L"Get XML File Settings", {L"R", file, L"shop\\book", L"my id"}}, L"\"my id\" is not an XML name"},
        {"an INI file held without sharing", "[Main]\r\nname=1\r\n",
         {L"Get INI File Settings", {L"R", file, L"Main", L"name"}}, L"Cannot read file \"" + file + L"\": ", 0},
        {"an edit of a refused file", entity, edit(L"shop\\book", L""), L"Cannot read file \"" + file + L"\" as XML"},
        {"a read of a refused file", entity, {L"Get XML File Settings", {L"R", file, L"shop\\book", L""}},
         L"Cannot read file \"" + file + L"\" as XML"},
        {"a query of a refused file", entity, {L"Evaluate XPath Query", {file, L"book", L"R", L"3"}},
         L"Cannot read file \"" + file + L"\" as XML"},
        {"an element name no reader takes", kShop, edit(L"shop\\my book", L""), L"\"my book\" is not an XML name"},
        {"an attribute name no reader takes", kShop, edit(L"shop\\book", L"\"a<b,1\""), L"\"a<b\" is not an XML name"},
        {"an attribute item without a value", kShop, edit(L"shop\\book", L"\"id\""), L"The attribute item \"id\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        WriteBytes(file, c.Content);
        UniqueHandle holder(c.Held ? CreateFileW(file.c_str(), GENERIC_READ, *c.Held, nullptr, OPEN_EXISTING, 0, nullptr)
                                   : INVALID_HANDLE_VALUE);
        ASSERT_EQ(bool(holder), c.Held.has_value());
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"R", L"kept"}}, c.Line, {L"Set Variable", {L"AFTER", L"ran"}}});
        holder.Reset();
        EXPECT_EQ(Content(), c.Content);
        EXPECT_EQ(TScriptRunner::Var(L"R"), L"kept");
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
        const std::wstring told = TScriptRunner::Var(L"LASTERROR");
        EXPECT_TRUE(told.starts_with(c.Told)) << told;
        EXPECT_TRUE(runner.TraceHas(c.Line.Command + L": " + told)) << told;
    }
}

TEST_F(XmlCommandsTest, ReadCommandsOnAFileThatIsNoXml) {
    WriteBytes(file, "not <xml");
    EXPECT_EQ(Run(L"Evaluate XPath Query", {file, L"a", L"R", L"1"}), L"");
    EXPECT_EQ(Run(L"Get XML File Settings", {L"R", file, L"a", L""}), L"");
}

// A script reads a file only when it is well-formed XML: what a reader
// that refuses such a file would miss is not read either, and the variable
// keeps what it had.
TEST_F(XmlCommandsTest, ReadCommandsReadOnlyWellFormedFiles) {
    const struct {
        const char* Label;
        std::string Bytes;
        const wchar_t* Attribute;
        const wchar_t* Result;
    } cases[] = {
        {"an empty instruction", "<root><?p?><a>1</a></root>", L"", L"1"},
        {"two top level elements", "<root><a>1</a></root><root><a>2</a></root>", L"", L"none"},
        {"a NUL in text", std::string("<root><a>1\0</a></root>", 22), L"", L"none"},
        {"a lone surrogate in an attribute",
         std::string("\xFF\xFE<\0r\0o\0o\0t\0>\0<\0a\0 \0x\0=\0'\0\0\xD8'\0/\0>\0<\0/\0r\0o\0o\0t\0>\0", 48),
         L"x", L"none"},
    };
    for (const auto& c : cases) {
        WriteBytes(file, c.Bytes);
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"R", L"none"}}, {L"Get XML File Settings", {L"R", file, L"root\\a", c.Attribute}}});
        EXPECT_EQ(TScriptRunner::Var(L"R"), c.Result) << c.Label;
    }
}

// A character no XML file may hold leaves the file as it was, rather than
// making one that no reader, this one included, reads again.
TEST_F(XmlCommandsTest, EditWritesNoCharacterXmlCannotHold) {
    Edit(L"shop\\note", L"bell\x0007", L"", 0);
    Edit(L"shop\\note", L"", L"\"tone,\x0007\"", 0);
    EXPECT_EQ(Content(), kShop);
}

TEST_F(XmlCommandsTest, EditCreatesAMissingFileWithTheDeclaration) {
    file = dir / L"new.xml";
    Edit(L"config\\app\\setting", L"on", L"\"name,mode\",\"level,2\"", 2);
    EXPECT_EQ(Content(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<config>\r\n  <app>\r\n"
              "    <setting name=\"mode\" level=\"2\">on</setting>\r\n  </app>\r\n</config>");
}

// A new file's declaration is one every reader takes: without an encoding
// name it names none (UTF-8), and a name no declaration may give makes no
// file.
TEST_F(XmlCommandsTest, ANewFilesDeclarationNamesItsEncodingOnlyAsReadersTakeIt) {
    file = dir / L"plain.xml";
    TScriptRunner runner;
    const auto edit = [&](const wchar_t* encoding) {
        return TLine{L"Edit XML File", {file, encoding, L"0", L"config", L"\u00E9", L"", L"0", L"FALSE", L"FALSE", L"FALSE"}};
    };
    runner.RunLines({edit(L"")});
    EXPECT_EQ(Content(), "<?xml version=\"1.0\"?><config>\xC3\xA9</config>");
    file = dir / L"odd.xml";
    runner.RunLines({edit(L"-utf8")});
    EXPECT_FALSE(std::filesystem::exists(file));
    const std::wstring told = TScriptRunner::Var(L"LASTERROR");
    EXPECT_TRUE(told.starts_with(L"\"-utf8\" is not an encoding name")) << told;
    EXPECT_TRUE(runner.TraceHas(L"Edit XML File: " + told));
}

TEST_F(XmlCommandsTest, EditAddsOnceWithAllMatches) {
    Edit(L"shop\\book", L"", L"\"id,4\"", 2, true);
    const std::string once = Content();
    EXPECT_NE(once.find("<book id=\"4\" />"), std::string::npos);
    const auto written = std::filesystem::last_write_time(file);
    Edit(L"shop\\book", L"", L"\"id,4\"", 2, true);
    EXPECT_EQ(Content(), once);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

TEST_F(XmlCommandsTest, EditChangesDeletesAndClears) {
    Edit(L"shop\\book", L"", L"\"id,9\",\"extra,x\"", 1, true);  // existing ids change, nothing is added
    EXPECT_EQ(Run(L"Get XML File Settings", {L"R", file, L"shop\\book", L"id"}), L"9$NEWLINE$9$NEWLINE$9");
    EXPECT_EQ(Run(L"Get XML File Settings", {L"R", file, L"shop\\book", L"extra"}), L"");

    Edit(L"shop\\book", L"", L"", 4);  // the last book loses its attributes
    EXPECT_EQ(Run(L"Evaluate XPath Query", {file, L"book[@id]", L"R", L"1"}), L"book$NEWLINE$book");

    WriteBytes(file, kShop);
    Edit(L"shop\\book", L"A", L"\"id,1\"", 3);  // only an exact match goes
    EXPECT_EQ(Content().find("id=\"1\""), std::string::npos);
    EXPECT_NE(Content().find("id=\"2\""), std::string::npos);
}

// An edit that changes nothing leaves the file's bytes and its time stamp
// as they were, where a save would have laid the file out again.
TEST_F(XmlCommandsTest, AnEditThatChangesNothingLeavesTheFileAlone) {
    const struct {
        const wchar_t *Path, *Text, *Attributes;
        int Code;
    } cases[] = {
        {L"shop\\none\\title", L"x", L"", 1},       // a change of what is not there
        {L"shop\\book", L"", L"\"missing,x\"", 1},  // of an attribute no book has
        {L"other\\book", L"x", L"", 1},             // under another document element
        {L"shop\\book", L"Z", L"", 3},              // a deletion that matches nothing
        {L"shop\\none", L"", L"\"id,1\"", 4},       // attributes of what is not there
        {L"shop\\book\\title", L"D", L"", 0},       // the text the element holds already
        {L"shop\\book", L"", L"\"id,3\"", 1},       // the value the attribute holds already
    };
    for (const auto& edit : cases) {
        WriteBytes(file, kShop);
        const auto written = std::filesystem::last_write_time(file) - std::chrono::hours(1);
        std::filesystem::last_write_time(file, written);
        Edit(edit.Path, edit.Text, edit.Attributes, edit.Code);
        EXPECT_EQ(Content(), kShop) << edit.Path;
        EXPECT_EQ(std::filesystem::last_write_time(file), written) << edit.Path;
    }
    Edit(L"shop\\book\\title", L"X", L"", 1);  // a change that is one is still saved
    EXPECT_NE(Content(), kShop);
}

// A text never takes the place of the elements an element holds, which
// would be lost: the edit is refused and says why, the file keeping its
// bytes. Beside a text, an element's comment stays.
TEST_F(XmlCommandsTest, ATextNeverTakesThePlaceOfElements) {
    for (const wchar_t* code : {L"0", L"1"}) {
        for (const wchar_t* path : {L"shop\\book", L"shop"}) {
            const std::wstring told =
                EditTold({L"utf-8", L"0", path, L"text", L"", code, L"TRUE", L"TRUE", L"FALSE"});
            EXPECT_NE(told.find(L"holds elements"), std::wstring::npos) << path << L" " << code;
            EXPECT_EQ(Content(), kShop) << path << L" " << code;
        }
    }
    WriteBytes(file, "<shop><port><!-- the default -->80</port></shop>");
    Edit(L"shop\\port", L"8080", L"", 1, false, true, false, 0);
    EXPECT_EQ(Content(), "<shop><port><!-- the default -->8080</port></shop>");
}

// Keeping the file's white space, an edit writes every node it did not
// change as the file had it: the declaration, the document type, quotes,
// references, white space inside tags, an empty element's two forms,
// comments, instructions and CDATA, CR LF and a lone CR. Of the element it
// changed, only the value or attribute asked for is new.
TEST_F(XmlCommandsTest, AnEditKeepsTheMarkupOfEveryOtherNode) {
    const std::string before =
        "<?xml version='1.0'  encoding=\"UTF-8\" ?>\n<!DOCTYPE r>\n<r  a='1'\n   b = \"it&apos;s\" >\n"
        "\t<e x=\"&#65;\"></e><f/>\n<!-- c\r\n -->\r<?pi  d ?><![CDATA[<x>]]>it's &gt; &#x20AC;\n"
        "<g\tk=\"1\" ></g></r>\n";
    WriteBytes(file, before);
    Edit(L"r", L"", L"\"a,2\"", 1, false, true, false, 0);
    Edit(L"r\\f", L"", L"\"n,v\"", 0, false, true, false, 0);
    Edit(L"r\\g", L"", L"\"k,1\"", 4, false, true, false, 0);
    std::string after = before;
    after.replace(after.find("a='1'"), 5, "a=\"2\"");
    after.replace(after.find("<f/>"), 4, "<f n=\"v\"/>");
    const std::string g = "<g\tk=\"1\" >";
    after.replace(after.find(g), g.size(), "<g >");
    EXPECT_EQ(Content(), after);
}

// Laid out anew, without the file's white space, a file keeps its
// byte-order mark, and the line breaks of the layout end as its lines did.
TEST_F(XmlCommandsTest, ALaidOutFileKeepsItsMarkAndLineEnds) {
    WriteBytes(file, "\xEF\xBB\xBF<shop>\n  <book id=\"1\"/>\n</shop>\n");
    Edit(L"shop\\book", L"", L"\"id,2\"", 1);
    EXPECT_EQ(Content(), "\xEF\xBB\xBF<shop>\n  <book id=\"2\" />\n</shop>\n");
}

TEST_F(XmlCommandsTest, EditKeepsBackupsAndNeverReplacesAnUnreadableFile) {
    for (int i = 0; i < 3; ++i) Edit(L"shop\\book\\title", L"T", L"", 1, false, false, true);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::filesystem::exists(file + L".backup. " + std::to_wstring(i))) << i;
    EXPECT_EQ(ReadBytes(file + L".backup. 0"), kShop);

    const std::string broken = "<shop><book></shop>";
    WriteBytes(file, broken);
    Edit(L"shop\\book", L"x", L"", 0);
    EXPECT_EQ(Content(), broken);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().extension(), L".new~") << entry.path();
}

// A backup goes under the first name nothing holds: a folder of that name
// is passed over, where the edit took it for a free name, failed to
// replace it and so was never made.
TEST_F(XmlCommandsTest, ABackupPassesOverAFolderOfItsName) {
    const std::filesystem::path folder = file + L".backup. 0";
    std::filesystem::create_directory(folder);
    Edit(L"shop\\book\\title", L"T", L"", 1, false, false, true);
    EXPECT_NE(Content().find("<title>T</title>"), std::string::npos) << Content();
    EXPECT_EQ(ReadBytes(file + L".backup. 1"), kShop);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// A file that declares UTF-8 and holds a byte UTF-8 does not allow: a save
// would write U+FFFD over it, which the edit never touched, so the file is
// left as it is and the trace says why. So is one whose declaration holds
// a byte outside ASCII, read in another code page than the one it names.
TEST_F(XmlCommandsTest, EditLeavesAFileWithBytesItsEncodingDoesNotAllow) {
    const struct {
        std::string Bytes;
        const wchar_t* From;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><a>x</a><keep>caf\xE9</keep></root>", L"61"},
        // Read before the declaration named UTF-8, in the system's code page.
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\xE9\"?><root><a>x</a></root>", L"49"},
    };
    for (const auto& c : cases) {
        WriteBytes(file, c.Bytes);
        TScriptRunner runner;
        runner.RunLines({{L"Edit XML File",
                          {file, L"utf-8", L"0", L"root\\a", L"y", L"", L"1", L"FALSE", L"TRUE", L"FALSE"}}});
        EXPECT_EQ(Content(), c.Bytes);
        EXPECT_TRUE(runner.TraceHas(L"holds bytes that its encoding does not allow (from byte " + std::wstring(c.From) +
                                    L")"))
            << c.From;
    }
}

// A file that declares a code page, by its registered name or an alias,
// reads in it, keeps the bytes the edit leaves alone, and takes what the
// edit puts in as bytes of that code page (a character the code page lacks
// as a reference). A file whose bytes do not read back as themselves in its
// code page is left as it is, without a backup.
TEST_F(XmlCommandsTest, FilesReadAndEditInTheCodePageTheyDeclare) {
    const std::string japanese = "\x93\xFA\x96\x7B\x8C\xEA";  // 日本語 in Shift_JIS
    struct Case {
        const char* name;
        std::string kept;  // the bytes of the element the edit leaves alone
        std::wstring keptText;
        std::wstring put;
        std::string putBytes;  // empty: the file is left as it is
    } cases[] = {
        {"shift-jis", japanese, L"\u65E5\u672C\u8A9E", L"\u00FC", "&#xFC;"},
        {"Shift_JIS", japanese, L"\u65E5\u672C\u8A9E", L"\u8A9E", "\x8C\xEA"},
        {"ISO-8859-15", "\xA4", L"\u20AC", L"\u0153", "\xBD"},
        {"GB2312", "\xD6\xD0\xCE\xC4", L"\u4E2D\u6587", L"\u6587", "\xCE\xC4"},
        {"shift-jis", "\x81\x20" + japanese, L"\u30FB" + std::wstring(L"\u65E5\u672C\u8A9E"), L"\u00FC", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string declaration = std::string("<?xml version=\"1.0\" encoding=\"") + c.name + "\"?>";
        const std::string before = declaration + "<root><a>x</a><keep>" + c.kept + "</keep></root>";
        WriteBytes(file, before);
        TScriptRunner runner;
        runner.RunLines({{L"Get XML File Settings", {L"R", file, L"root\\keep", L""}},
                         {L"Edit XML File",
                          {file, L"utf-8", L"0", L"root\\a", c.put, L"", L"0", L"FALSE", L"TRUE", L"TRUE"}}});
        EXPECT_EQ(TScriptRunner::Var(L"R"), c.keptText);
        EXPECT_EQ(Content(), c.putBytes.empty()
                                 ? before
                                 : declaration + "<root><a>" + c.putBytes + "</a><keep>" + c.kept + "</keep></root>");
        EXPECT_EQ(std::filesystem::exists(file + L".backup. 0"), !c.putBytes.empty());
        EXPECT_EQ(runner.TraceHas(L"holds bytes that its encoding does not allow"), c.putBytes.empty());
        std::filesystem::remove(file + L".backup. 0");
    }
}

// A declared encoding this system cannot convert is a runtime error of the
// line that reads or edits the file: the variable keeps its value, the file
// is neither edited nor backed up, no new file is made in such an encoding,
// and no later line runs.
TEST_F(XmlCommandsTest, AnEncodingTheSystemCannotConvertIsAnErrorTheScriptSees) {
    const std::string before = "<?xml version=\"1.0\" encoding=\"x-no-such\"?><root><a>x</a></root>";
    WriteBytes(file, before);
    const std::wstring created = dir / L"new.xml";
    const TLine lines[] = {
        {L"Get XML File Settings", {L"R", file, L"root\\a", L""}},
        {L"Evaluate XPath Query", {file, L"a", L"R", L"3"}},
        {L"Edit XML File", {file, L"utf-8", L"0", L"root\\a", L"y", L"", L"0", L"FALSE", L"TRUE", L"TRUE"}},
        {L"Edit XML File", {created, L"x-no-such", L"0", L"root\\a", L"y", L"", L"2", L"FALSE", L"TRUE", L"FALSE"}},
    };
    SetSilent(true);
    for (const TLine& line : lines) {
        SCOPED_TRACE(line.Command);
        TScriptRunner runner;
        const TScriptRunResult result =
            runner.RunLines({{L"Set Variable", {L"R", L"kept"}}, line, {L"Set Variable", {L"AFTER", L"ran"}}});
        EXPECT_EQ(result.ExitCode, 11);
        EXPECT_TRUE(runner.TraceHas(L"cannot convert text of the encoding \"x-no-such\""));
        EXPECT_EQ(TScriptRunner::Var(L"R"), L"kept");
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
    }
    SetSilent(false);
    EXPECT_EQ(Content(), before);
    EXPECT_FALSE(std::filesystem::exists(file + L".backup. 0"));
    EXPECT_FALSE(std::filesystem::exists(created));
}

// "Edit XML File" from a compiled script (fixtures/xml-edit.kfc) on the
// files of a folder of the test.
class XmlEditScript : public ::testing::Test {
protected:
    void Run() {
        TScriptRunner runner;
        CommandLineOverridesEx = {L"WORK", work.Path()};
        runner.Run(L"xml-edit");
        CommandLineOverridesEx.clear();
    }
    TempDir work;
};

// A link planted under the name the writer once used for its temporary
// file is never written through: its target keeps its bytes, and the
// link stays a link to it.
TEST_F(XmlEditScript, NeverWritesThroughALinkPlantedBesideTheFile) {
    WriteBytes(work / L"shop.xml", kShop);
    WriteBytes(work / L"victim.txt", "victim");
    ASSERT_TRUE(MakeHostSymlink(work.Path(), L"shop.xml.new~", work / L"victim.txt"));
    Run();
    EXPECT_EQ(ReadBytes(work / L"victim.txt"), "victim");
    EXPECT_EQ(ReadBytes(work / L"shop.xml.new~"), "victim");
    EXPECT_NE(ReadBytes(work / L"shop.xml").find("id=\"9\""), std::string::npos);
}

// A file in the system's code page that declares no encoding keeps every
// byte the edits left alone, and text put in it is written in that code
// page.
TEST_F(XmlEditScript, AFileThatDeclaresNoEncodingKeepsItsBytes) {
    WriteBytes(work / L"latin1.xml", "<shop>\r\n  <book id=\"1\">Caf\xE9 cr\xE8me</book>\r\n  <note>old</note>\r\n"
                                     "  <!-- na\xEFve -->\r\n</shop>\r\n");
    Run();
    const std::string latin1 = ReadBytes(work / L"latin1.xml");
    EXPECT_NE(latin1.find("<book id=\"9\">Caf\xE9 cr\xE8me</book>"), std::string::npos) << latin1;
    EXPECT_NE(latin1.find("<note>\xE9t\xE9</note>"), std::string::npos) << latin1;
    EXPECT_NE(latin1.find("<!-- na\xEFve -->"), std::string::npos) << latin1;
    EXPECT_EQ(latin1.find("\xEF\xBF\xBD"), std::string::npos) << latin1;
}

// A file form: its encoding, with or without a byte-order mark, whether
// it declares the encoding, and the end of each of the six lines of the
// document below (the last one's empty where the file ends without one).
struct TXmlFileForm {
    const char* Label;
    TTextEncoding Encoding;
    bool Mark;
    bool Declared;
    std::array<const wchar_t*, 6> Ends;
};

// The document's six lines, the declaration first, in the form: each
// line's text as Lines give it.
std::string InForm(const TXmlFileForm& form, std::array<std::wstring, 6> lines) {
    const bool utf16 = form.Encoding == TTextEncoding::Utf16Le || form.Encoding == TTextEncoding::Utf16Be;
    lines[0] = std::wstring(L"<?xml version=\"1.0\" encoding=\"") + (utf16 ? L"utf-16" : L"utf-8") + L"\"?>";
    std::wstring text;
    for (size_t i = form.Declared ? 0 : 1; i < lines.size(); ++i) text += lines[i] + form.Ends[i];
    std::string bytes = *EncodeText(text, form.Encoding);
    const size_t mark = ByteOrderMark(form.Encoding).size();
    return form.Mark ? bytes : bytes.substr(mark);
}

// Each code of "Edit XML File" keeping the file's white space changes the
// node it was asked to change and no other byte: the byte-order mark, the
// byte order, the declaration, every line end and the end of the file
// stay as they were, in every form of the file. A backup is the file's
// bytes as they were.
TEST_F(XmlEditScript, EveryCodeChangesOnlyTheNodeItWasAskedTo) {
    const wchar_t *crlf = L"\r\n", *lf = L"\n";
    const TXmlFileForm forms[] = {
        {"UTF-8 with its mark, CR LF", TTextEncoding::Utf8Bom, true, true, {crlf, crlf, crlf, crlf, crlf, crlf}},
        {"UTF-8, LF", TTextEncoding::Utf8, true, true, {lf, lf, lf, lf, lf, lf}},
        {"UTF-8, LF, no final line end", TTextEncoding::Utf8, true, true, {lf, lf, lf, lf, lf, L""}},
        {"UTF-8, mixed line ends", TTextEncoding::Utf8, true, true, {crlf, lf, crlf, lf, lf, crlf}},
        {"UTF-8 with its mark, undeclared, LF", TTextEncoding::Utf8Bom, true, false, {lf, lf, lf, lf, lf, lf}},
        {"UTF-16 LE with its mark, LF", TTextEncoding::Utf16Le, true, true, {lf, lf, lf, lf, lf, lf}},
        {"UTF-16 LE with its mark, undeclared, CR LF", TTextEncoding::Utf16Le, true, false,
         {crlf, crlf, crlf, crlf, crlf, crlf}},
        {"UTF-16 LE without a mark, LF", TTextEncoding::Utf16Le, false, true, {lf, lf, lf, lf, lf, lf}},
        {"UTF-16 BE with its mark, CR LF, no final line end", TTextEncoding::Utf16Be, true, true,
         {crlf, crlf, crlf, crlf, crlf, L""}},
    };
    const std::array<std::wstring, 6> lines = {
        L"", L"<config>", L"  <port>80</port>", L"  <host name=\"a\" mode=\"x\" />", L"  <old>gone</old>", L"</config>"};
    // What each of the script's lines makes of the document.
    const auto edited = [&](int code) {
        std::array<std::wstring, 6> after = lines;
        if (code == 0) after[2] = L"  <port>8080</port>";
        if (code == 1) after[3] = L"  <host name=\"b\" mode=\"x\" />";
        if (code == 2) after[5] = L"<extra k=\"v\"/></config>";
        if (code == 3) after[4] = L"  ";
        if (code == 4) after[3] = L"  <host name=\"a\" />";
        return after;
    };
    for (const TXmlFileForm& form : forms) {
        const std::string before = InForm(form, lines);
        for (int code = 0; code < 5; ++code) WriteBytes(work / (L"code" + std::to_wstring(code) + L".xml"), before);
        TScriptRunner runner;
        CommandLineOverridesEx = {L"WORK", work.Path()};
        runner.Run(L"xml-forms");
        CommandLineOverridesEx.clear();
        for (int code = 0; code < 5; ++code) {
            const std::wstring file = work / (L"code" + std::to_wstring(code) + L".xml");
            EXPECT_EQ(ReadBytes(file), InForm(form, edited(code))) << form.Label << ", code " << code;
        }
        EXPECT_EQ(ReadBytes(work / L"code3.xml.backup. 0"), before) << form.Label;
        std::filesystem::remove(work / L"code3.xml.backup. 0");
    }
}

// The three commands that rewrite a whole file, and the one that writes in
// place, each on a file of the test; the native engine's INI edit runs at
// once and a failure is not asked about.
std::vector<TLine> Rewrites(const TempDir& dir, const std::wstring& name) {
    const std::wstring path = dir / name;
    if (name.ends_with(L".bin")) return {{L"Write to Binary File", {path, L"added", L"0", L"FALSE"}}};
    if (name.ends_with(L".xml"))
        return {{L"Edit XML File", {path, L"utf-8", L"2", L"shop\\note", L"x", L"", L"0", L"FALSE", L"FALSE", L"TRUE"}}};
    if (name.ends_with(L".ini"))
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"NATIVE_ERROR", L"IGNORE"}},
                {L"Edit INI File", {dir.Path(), name, L"0", L"Main", L"added", L"x"}}};
    return {{L"Write to Text File", {path, L"added", L"FALSE"}}};
}

// A name that is another link to a file (someone else's, which the user
// may not read or write) is not read: no rewrite copies that file's text,
// nor a backup of it, into a new file that the folder's users may read, no
// write in place changes it, and the name stays a link to the untouched
// file. The commands that fail for it say why.
TEST_F(XmlCommandsTest, RewritesRefuseANameThatIsAnotherLink) {
    const struct {
        const wchar_t* name;
        std::string secret;
        const wchar_t* why;  // in the trace
    } cases[] = {
        {L"linked.xml", "<shop><secret>hunter2</secret></shop>", L""},
        {L"linked.ini", "[Main]\r\nsecret=hunter2\r\n", L""},
        {L"linked.txt", "\xEF\xBB\xBFsecret=hunter2\r\n", L"the line was not added"},
        {L"linked.bin", "secret=hunter2", L"not written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring victim = dir / (std::wstring(c.name) + L".victim");
        WriteBytes(victim, c.secret);
        ASSERT_TRUE(CreateHardLinkW((dir / c.name).c_str(), victim.c_str(), nullptr));
        TScriptRunner runner;
        runner.RunLines(Rewrites(dir, c.name));
        EXPECT_EQ(ReadBytes(dir / c.name), c.secret);
        EXPECT_EQ(LinkCount(dir / c.name), 2u);
        EXPECT_TRUE(runner.TraceHas(c.why));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir / (std::wstring(c.name) + L".backup. 0"))));
    }
}

// A rewritten file, and the backup of an XML file, keep the old file's
// attributes: a read-only file is rewritten as the others are, and stays
// read-only. (They keep its access list too; Wine keeps no list that is
// set on a file, so that shows only on Windows.)
TEST_F(XmlCommandsTest, RewritesKeepTheFileOwnAttributes) {
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
    for (DWORD attributes : {DWORD(FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_READONLY), kept}) {
        for (const wchar_t* name : {L"kept.xml", L"kept.ini", L"kept.txt"}) {
            SCOPED_TRACE(std::wstring(name) + L" " + std::to_wstring(attributes));
            TempDir folder;
            const std::wstring path = folder / name;
            const std::string before = std::wstring(name).ends_with(L".xml") ? kShop : "[Main]\r\nold=1\r\n";
            WriteFileWithAttributes(path, before, attributes);
            TScriptRunner runner;
            runner.RunLines(Rewrites(folder, name));
            EXPECT_GT(ReadBytes(path).size(), before.size()) << "edited";
            EXPECT_EQ(GetFileAttributesW(path.c_str()) & kept, attributes);
            if (std::wstring(name).ends_with(L".xml")) {
                EXPECT_EQ(GetFileAttributesW((path + L".backup. 0").c_str()) & kept, attributes);
            }
        }
    }
}

// An elevated run (the tests run elevated) reads no name that is another
// link to a file (someone else's, planted where the script reads): nothing
// of that file reaches a variable, where a plain copy of it is read. A
// symbolic link at the name is refused alike; Wine shows a link to a file
// as that file, so that shows only on Windows.
// A file holding the secret "hunter2" and a command that reads or writes
// it, the file named by "*" among its parameters, its folder by "<".
struct TGuardedFileCase {
    const wchar_t* Name;
    std::string Content;
    const wchar_t* Command;
    std::vector<std::wstring> Parameters;
    bool Rewrites = false;
};

// The commands that read a file an elevated run guards.
std::vector<TGuardedFileCase> GuardedReaders() {
    const std::string xml = "<shop><secret>hunter2</secret></shop>";
    return {
        {L"read.ini", "[Main]\r\nsecret=hunter2\r\n", L"Get INI File Settings", {L"R", L"*", L"Main", L"secret"}},
        {L"read.xml", xml, L"Get XML File Settings", {L"R", L"*", L"shop\\secret", L""}},
        {L"query.xml", xml, L"Evaluate XPath Query", {L"*", L"secret", L"R", L"3"}},
        {L"read.txt", "hunter2\r\n", L"Read from Text File", {L"*", L"R", L"EOF"}},
        {L"read.bin", "hunter2", L"Read from Binary File", {L"*", L"R", L"0", L"7"}},
    };
}

TEST_F(XmlCommandsTest, ReadersOfAnElevatedRunRefuseANameThatIsAnotherLink) {
    if (!IsAdministrator()) GTEST_SKIP() << "needs an elevated run";
    for (const TGuardedFileCase& c : GuardedReaders()) {
        SCOPED_TRACE(c.Command);
        const std::wstring victim = dir / (std::wstring(c.Name) + L".victim");
        const std::wstring copy = dir / (std::wstring(L"copy-") + c.Name);
        WriteBytes(victim, c.Content);
        WriteBytes(copy, c.Content);
        ASSERT_TRUE(CreateHardLinkW((dir / c.Name).c_str(), victim.c_str(), nullptr));
        for (const std::wstring& path : {dir / c.Name, copy}) {
            std::vector<std::wstring> parameters = c.Parameters;
            std::replace(parameters.begin(), parameters.end(), std::wstring(L"*"), path);
            TScriptRunner runner;
            runner.RunLines({{L"Set Variable", {L"R", L"none"}}, {c.Command, parameters}});
            EXPECT_EQ(TScriptRunner::Var(L"R").find(L"hunter2") != std::wstring::npos, path == copy)
                << TScriptRunner::Var(L"R");
            // The XML readers say why they read nothing.
            if (std::wstring(c.Command).find(L"XML") == std::wstring::npos &&
                std::wstring(c.Command).find(L"XPath") == std::wstring::npos)
                continue;
            const bool refused = path != copy;
            EXPECT_EQ(runner.TraceHas(L"Cannot read file \"" + path + L"\""), refused) << path;
            EXPECT_EQ(TScriptRunner::Var(L"LASTERROR").starts_with(L"Cannot read file \"" + path + L"\": "), refused)
                << TScriptRunner::Var(L"LASTERROR");
        }
    }
}

// Nor does an elevated run go through a folder link that others could have
// placed: one in a folder everyone may write leads its readers and
// rewrites nowhere, and the file beyond it stays as it was; one in a folder
// only trusted principals may change (the test's own) is read through.
TEST_F(XmlCommandsTest, AnElevatedRunGoesThroughNoLinkOthersCouldHavePlaced) {
    if (!IsAdministrator()) GTEST_SKIP() << "needs an elevated run";
    const std::wstring secret = dir / L"secret", open = dir / L"open";
    std::filesystem::create_directories(std::filesystem::path(secret));
    std::filesystem::create_directories(std::filesystem::path(open));
    ASSERT_TRUE(SetAccessList(open, L"D:P(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;WD)"));
    ASSERT_TRUE(MakeFolderLink(open, L"link", secret));
    ASSERT_TRUE(MakeFolderLink(dir.Path(), L"trusted", secret));
    std::vector<TGuardedFileCase> cases = GuardedReaders();
    cases.push_back({L"write.txt", "hunter2\r\n", L"Write to Text File", {L"*", L"more", L"FALSE"}, true});
    cases.push_back({L"write.bin", "hunter2", L"Write to Binary File", {L"*", L"XX", L"0", L"FALSE"}, true});
    cases.push_back({L"edit.ini", "[Main]\r\nsecret=hunter2\r\n", L"Edit INI File",
                     {L"<", L"edit.ini", L"0", L"Main", L"k", L"v"}, true});
    cases.push_back({L"edit.xml", "<shop><secret>hunter2</secret></shop>", L"Edit XML File",
                     {L"*", L"utf-8", L"0", L"shop\\secret", L"changed", L"", L"1", L"FALSE", L"FALSE", L"FALSE"}, true});
    const std::wstring plain = dir / L"plain";
    std::filesystem::create_directories(std::filesystem::path(plain));
    for (const TGuardedFileCase& c : cases) {
        SCOPED_TRACE(c.Command);
        WriteBytes(secret + L"\\" + c.Name, c.Content);
        // What the rewrite makes of the file where no link is on the way.
        std::string rewritten;
        if (c.Rewrites) {
            WriteBytes(plain + L"\\" + c.Name, c.Content);
            std::vector<std::wstring> parameters = c.Parameters;
            std::replace(parameters.begin(), parameters.end(), std::wstring(L"*"), plain + L"\\" + c.Name);
            std::replace(parameters.begin(), parameters.end(), std::wstring(L"<"), plain);
            TScriptRunner().RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                                      {L"Set Variable", {L"NATIVE_ERROR", L"IGNORE"}},
                                      {c.Command, parameters}});
            rewritten = ReadBytes(plain + L"\\" + c.Name);
            ASSERT_NE(rewritten, c.Content);
        }
        for (const std::wstring& folder : {open + L"\\link", dir / L"trusted"}) {
            const bool followed = folder != open + L"\\link";
            std::vector<std::wstring> parameters = c.Parameters;
            std::replace(parameters.begin(), parameters.end(), std::wstring(L"*"), folder + L"\\" + c.Name);
            std::replace(parameters.begin(), parameters.end(), std::wstring(L"<"), folder);
            TScriptRunner runner;
            // "Edit INI File" is carried out at once by the native engine,
            // whose failure asks nobody.
            const TScriptRunResult result = runner.RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                                                             {L"Set Variable", {L"NATIVE_ERROR", L"IGNORE"}},
                                                             {L"Set Variable", {L"R", L"none"}},
                                                             {c.Command, parameters}});
            if (c.Rewrites) {
                // Refused, the file stays as it was; through a trusted link,
                // it is rewritten as where no link is on the way.
                EXPECT_EQ(ReadBytes(secret + L"\\" + c.Name), followed ? rewritten : c.Content) << folder;
                WriteBytes(secret + L"\\" + c.Name, c.Content);
                // A refused line is a failed command, never a quiet success.
                if (std::wstring(c.Command) == L"Write to Text File") {
                    EXPECT_EQ(result.ExitCode != 0, !followed) << folder;
                    EXPECT_EQ(runner.TraceHas(L"the line was not added"), !followed) << folder;
                }
                if (std::wstring(c.Command) == L"Edit XML File") {
                    EXPECT_EQ(runner.TraceHas(L"to edit it"), !followed) << folder;
                    EXPECT_EQ(TScriptRunner::Var(L"LASTERROR").empty(), followed) << folder;
                }
            } else {
                EXPECT_EQ(TScriptRunner::Var(L"R").find(L"hunter2") != std::wstring::npos, followed) << folder;
            }
        }
    }
    RemoveLeftoverLink(open + L"\\link");
    RemoveLeftoverLink(dir / L"trusted");
    SetAccessList(open, L"D:P(A;OICI;FA;;;WD)");
}

TEST_F(XmlCommandsTest, GetIniFileSettings) {
    const std::wstring ini = dir / L"app.ini";
    WriteBytes(ini, "[Main]\r\nname = value\r\n");
    EXPECT_EQ(Run(L"Get INI File Settings", {L"R", ini, L"Main", L"name"}), L"value");
    EXPECT_EQ(Run(L"Get INI File Settings", {L"R", ini, L"Main", L"other"}), L"");
    EXPECT_EQ(Run(L"Get INI File Settings", {L"R", dir / L"missing.ini", L"Main", L""}), L"");
}

}  // namespace
}  // namespace kf::test
