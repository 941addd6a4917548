// URL parsing, the small text helpers and the content-coding handler.
#include "engine/core/Base64.h"
#include "net/ByteStreams.h"
#include "net/CharsetUtils.h"
#include "net/HttpContCod.h"
#include "net/MimeEncode.h"
#include "net/Url.h"

#include <gtest/gtest.h>

#include <climits>

namespace kf {
namespace {

TEST(Url, SplitsAndResolvesUrls) {
    struct Case {
        const wchar_t* url;
        const wchar_t* previous;
        TUrlParts expected;
    } cases[] = {
        {L"http://user:pw@host:8080/a/b?x=1", L"", {L"http", L"user", L"pw", L"host", L"8080", L"/a/b?x=1"}},
        // User information comes percent-encoded ("+" is no blank there).
        {L"http://car%40ol:p%2Fss%20w%25rd+1@host/", L"", {L"http", L"car@ol", L"p/ss w%rd+1", L"host", L"", L"/"}},
        {L"host/path", L"", {L"", L"", L"", L"host", L"", L"/path"}},
        {L"http://host?q", L"", {L"http", L"", L"", L"host", L"", L"?q"}},
        {L"../d.htm", L"/a/b/c.htm", {L"", L"", L"", L"", L"", L"/a/d.htm"}},
        {L"./e.htm", L"/a/b/c.htm", {L"", L"", L"", L"", L"", L"/a/b/e.htm"}},
        {L"../../f", L"/a/b/c.htm", {L"", L"", L"", L"", L"", L"/f"}},
        {L"ht tp://host/x", L"", {L"http", L"", L"", L"ht tp", L"", L"//host/x"}},
        {L"/only/path", L"", {L"http", L"", L"", L"", L"", L"/only/path"}},
        {L"//host:81/p", L"", {L"http", L"", L"", L"host", L"81", L"/p"}},
        {L"HTTPS://Host", L"", {L"https", L"", L"", L"Host", L"", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.url));
        TUrlParts parts = ParseURL(c.url, c.previous);
        EXPECT_EQ(parts.Proto, c.expected.Proto);
        EXPECT_EQ(parts.User, c.expected.User);
        EXPECT_EQ(parts.Pass, c.expected.Pass);
        EXPECT_EQ(parts.Host, c.expected.Host);
        EXPECT_EQ(parts.Port, c.expected.Port);
        EXPECT_EQ(parts.Path, c.expected.Path);
    }
}

TEST(Url, TextHelpers) {
    EXPECT_EQ(ExtractUrlDir(L"/a/b/c.htm?x=/y"), L"/a/b/");
    EXPECT_EQ(ExtractUrlDir(L"name"), L"");
    EXPECT_EQ(ChangeExt(L"setup.exe", L"htm"), L"setup.htm");
    EXPECT_EQ(ChangeExt(L"index", L"htm"), L"index.htm");
    EXPECT_EQ(Base64Encode("abc"), "YWJj");
    EXPECT_EQ(Base64Encode("ab"), "YWI=");
    EXPECT_EQ(Base64Encode("a"), "YQ==");
    for (std::string bytes : {std::string("abc"), std::string("ab"), std::string("a"), std::string("\0\xff\x10", 3)})
        EXPECT_EQ(Base64DecodeBytes(Base64Encode(bytes)), bytes);
    EXPECT_EQ(Base64DecodeBytes("YW\r\nJj"), "abc");
    EXPECT_EQ(EncodeRequestTarget(L"/a b/\u00e9%41"), "/a%20b/%C3%A9%41");
    // What a target may not carry is escaped, byte by byte as a server sent it.
    EXPECT_EQ(EncodeTargetBytes("/x\t\"<>\\^`{|}#\x7f\xc3\xa9?a=1&b=[2]"),
              "/x%09%22%3C%3E%5C%5E%60%7B%7C%7D%23%7F%C3%A9?a=1&b=[2]");
    EXPECT_TRUE(HasControlCharacter(L"a\rb", true));
    EXPECT_TRUE(HasControlCharacter(L"a\tb", false));
    EXPECT_FALSE(HasControlCharacter(L"a\tb", true));
}

TEST(Url, PosRCountsOccurrencesFromEitherEnd) {
    const struct {
        const wchar_t *Sub, *Text;
        int N, Position;
    } cases[] = {
        {L"/", L"/a/b/c", -1, 5}, {L"/", L"/a/b/c", -2, 3}, {L"/", L"/a/b/c", -4, 0},
        {L"/", L"/a/b/c", 1, 1},  {L"/", L"/a/b/c", 3, 5},  {L"/", L"/a/b/c", 4, 7},
        {L"ab", L"abab", -1, 3},  {L"x", L"abc", -1, 0},    {L"", L"abc", -1, 0},
        {L"a", L"aaa", 0, 0},     {L"a", L"aaa", INT_MIN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosR(c.Sub, c.Text, c.N), c.Position) << c.Sub << L" in " << c.Text << L", " << c.N;
}

// Mode 0 is a uuencode line, 1 and 2 base64 (Basic credentials), other
// modes the bare 6-bit values.
TEST(MimeEncode, EncodeBlockModes) {
    const struct {
        int Mode;
        std::string Data, Encoded;
    } cases[] = {
        {1, "abc", "YWJj"},
        {2, "ab", "YWI="},
        {1, "a", "YQ=="},
        {1, "", ""},
        {0, "Cat", "#0V%T"},
        {0, "", "`"},
        {0, std::string("\0\0\0", 3), "#````"},
        {9, "abc", std::string("\x18\x16\x09\x23")},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeBlock(c.Mode, c.Data), c.Encoded) << c.Mode << " " << c.Data;
    EXPECT_EQ(EncodeText(1, L"Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST(CharsetTable, CodePagesAndMimeNames) {
    const auto table = CharsetInfos();
    ASSERT_EQ(table.size(), 80u);
    EXPECT_EQ(table[1].CodePage, 65536u);
    EXPECT_EQ(table[2].CodePage, 65001u);
    EXPECT_EQ(table[79].MimeNames.substr(0, 4), L"t.61");
    // Entry 0 is the system's code page, with that code page's names.
    EXPECT_EQ(table[0].CodePage, GetACP());
    EXPECT_EQ(table[0].MimeNames, table[CharsetIndexOfCodePage(GetACP())].MimeNames);
    EXPECT_EQ(SystemCodePage().CodePage, GetACP());

    EXPECT_EQ(CharsetIndexOfCodePage(0), 0u);
    EXPECT_EQ(CharsetIndexOfCodePage(12345), 1u);
    EXPECT_EQ(CharsetIndexOfCodePage(708), CharsetIndexOfCodePage(28596));
    EXPECT_EQ(CodePageToMimeCharset(28591), L"iso-8859-1");
    EXPECT_EQ(CodePageToMimeCharset(949), L"ks_c_5601-1987");
    EXPECT_EQ(CodePageToMimeCharset(12345), L"");
    const struct {
        const wchar_t* Name;
        uint32_t CodePage;
    } names[] = {{L"LATIN1", 28591}, {L"Shift_JIS", 932}, {L"x-sjis", 932}, {L"utf-8", 65001},
                 {L"iso-8859-8-i", 38598}, {L"klingon", 0}, {L"", 0}};
    for (const auto& n : names) EXPECT_EQ(MimeCharsetToCodePage(n.Name), n.CodePage) << n.Name;
}

TEST(ContentCoding, PassesBodiesThroughAndNamesCodingsOnlyWhenAsked) {
    TMemoryStream stream;
    std::string seen;
    THttpContCodHandler handler([&] { return &stream; }, [&](const char* data, size_t n) { seen.append(data, n); });
    EXPECT_EQ(handler.HeaderText(), L"");  // disabled
    handler.Enabled = true;
    EXPECT_EQ(handler.HeaderText(), L"");  // both codings have quality 0
    handler.SetUseQuality(true);
    EXPECT_EQ(handler.HeaderText(), L"identity;q=0, *;q=0");
    handler.SetCodingQuality(L"identity", 0.5f);
    EXPECT_EQ(handler.HeaderText(), L"identity;q=0.5, *;q=0");

    for (const wchar_t* encoding : {L"identity", L"gzip, identity", L""}) {
        handler.Prepare(encoding);
        handler.Write("body", 4);
        handler.Complete();
    }
    EXPECT_TRUE(handler.Prepare(L"identity, *"));
    EXPECT_FALSE(handler.Prepare(L"gzip"));
    EXPECT_EQ(seen, "bodybodybody");
    EXPECT_EQ(stream.Bytes(), "bodybodybody");
}

}  // namespace
}  // namespace kf
