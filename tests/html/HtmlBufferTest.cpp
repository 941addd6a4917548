#include <gtest/gtest.h>

#include "engine/core/Text.h"
#include "html/HtmlBuffer.h"

using namespace kf;

namespace {

// Every character up to the end of the data.
std::wstring ReadAll(TBuffer& buffer) {
    std::wstring text;
    for (wchar_t c = buffer.NextChar(); c != 0 && text.size() < 1000; c = buffer.NextChar()) text += c;
    return text;
}

}  // namespace

TEST(HtmlBuffer, DecodesEachCodePageToTheRealEnd) {
    const struct {
        const char* name;
        std::string data;
        int codePage;  // set after creation; 0 leaves the detected one
        std::wstring text;
    } cases[] = {
        {"UTF-16LE mark", std::string("\xFF\xFE" "A\0", 4), 0, L"A"},
        {"UTF-16BE mark", std::string("\xFE\xFF\0A", 4), 0, L"A"},
        // "FF FE 00 00" is UTF-32's mark, never UTF-16's followed by a zero unit.
        {"UTF-32LE mark", std::string("\xFF\xFE\0\0" "A\0\0\0" "\0\xF6\x01\0", 12), 0, L"A\U0001F600"},
        {"UTF-32BE mark", std::string("\0\0\xFE\xFF" "\0\0\0A" "\0\x01\xF6\0", 12), 0, L"A\U0001F600"},
        {"UTF-16 zero unit and odd byte", std::string("\xFF\xFE" "A\0\0\0B\0C", 9), 0, L"A\uFFFDB\uFFFD"},
        {"UTF-8 mark", "\xEF\xBB\xBF" "\xC3\xA9t\xC3\xA9", 0, L"\u00E9t\u00E9"},
        {"euro sign", "\xE2\x82\xAC", kCodePageUtf8, L"\u20AC"},
        {"bad continuation", "\xC3(x", kCodePageUtf8, L"\uFFFD(x"},
        {"emoji then text", "a\xF0\x9F\x98\x80" "b", kCodePageUtf8, L"a\U0001F600b"},
        {"overlong, surrogate, stray continuation, beyond U+10FFFF",
         "\xC0\xAF|\xED\xA0\x80|\x80|\xF4\x90\x80\x80|", kCodePageUtf8,
         L"\uFFFD\uFFFD|\uFFFD|\uFFFD|\uFFFD|"},
        {"NUL byte and cut-off sequence", std::string("a\0b\xE2\x82", 5), kCodePageUtf8, L"a\uFFFDb\uFFFD"},
        {"NUL byte single-byte", std::string("a\0b", 3), 1252, L"a\uFFFDb"},
        {"single-byte", "caf\xE9", 1252, L"caf\u00E9"},
        {"byte data named UTF-16", "a\xE9", kCodePageUtf16LE, L"a\u00E9"},
        {"Shift-JIS pair", "\x82\xA0x", 932, L"\u3042x"},
        {"ISO-2022-JP", "A\x1B$B0!\x1B(BB", 0, L"A\u4E9CB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBuffer buffer(c.data, L"doc.htm");
        if (c.codePage != 0) buffer.SetCodePage(c.codePage);
        EXPECT_EQ(ReadAll(buffer), c.text);
        EXPECT_EQ(buffer.NextChar(), 0);
    }
}

TEST(HtmlBuffer, CodePageFromTheDataIsLocked) {
    const struct {
        std::string data;
        int codePage, charset;
        bool locked;
    } cases[] = {
        {std::string("\xFF\xFE" "A\0", 4), kCodePageUtf16LE, kCharsetUtf16, true},
        {"\xEF\xBB\xBF" "A", kCodePageUtf8, 1, true},
        {std::string("\0\0\xFE\xFF\0\0\0A", 8), kCodePageUtf16LE, kCharsetUtf16, true},
        {"\x1B$@x\x1B(J", kCodePageIso2022Jp, 128, true},
        {"\x1B$Bx", 0, 1, false},  // a shift with no shift back is no ISO-2022-JP
        {"\xEF\xBB" "A", 0, 1, false},
    };
    for (const auto& c : cases) {
        TBuffer buffer(c.data, L"");
        EXPECT_EQ(buffer.CodePage(), c.codePage);
        EXPECT_EQ(buffer.Charset(), c.charset);
        buffer.SetCodePage(1252);
        EXPECT_EQ(buffer.CodePage(), c.locked ? c.codePage : 1252);
    }
    TBuffer unmarked("\xEF\xBB" "A", L"");
    EXPECT_EQ(unmarked.NextChar(), AnsiToWide("\xEF")[0]);
}

TEST(HtmlBuffer, CodePageNamedLaterAppliesFromThere) {
    TBuffer buffer("\xE9|\xC3\xA9", L"");
    buffer.SetCodePage(1252);
    EXPECT_EQ(buffer.NextChar(), L'\u00E9');
    EXPECT_EQ(buffer.NextChar(), L'|');
    buffer.SetCodePage(kCodePageUtf8);
    EXPECT_EQ(ReadAll(buffer), L"\u00E9");
}

TEST(HtmlBuffer, PeekPositionAndGetStringKeepTheReadState) {
    TBuffer buffer("ab\xF0\x9F\x98\x80\xE2\x82\xAC" "c", L"");
    buffer.SetCodePage(kCodePageUtf8);
    EXPECT_EQ(buffer.PeekChar(), L'a');
    EXPECT_EQ(buffer.NextChar(), L'a');
    EXPECT_EQ(buffer.Position(), 1);
    // A range ending inside a character takes all of it; a pair stays whole.
    EXPECT_EQ(buffer.GetString(1, 7), L"b\U0001F600\u20AC");
    EXPECT_EQ(buffer.GetString(2, 3), L"\U0001F600");
    EXPECT_EQ(buffer.Position(), 1);
    EXPECT_EQ(buffer.NextChar(), L'b');
    EXPECT_EQ(buffer.NextChar(), L'\xD83D');
    EXPECT_EQ(buffer.PeekChar(), L'\xDE00');
    EXPECT_EQ(buffer.Position(), 6);
    EXPECT_EQ(ReadAll(buffer), L"\xDE00\u20AC" L"c");
    buffer.SetPosition(2);
    EXPECT_EQ(ReadAll(buffer), L"\U0001F600\u20AC" L"c");
}

TEST(HtmlBuffer, TextBufferReadsBackItsCharacters) {
    TBuffer buffer(std::wstring_view(L"x\U0001F600y"), L"text");
    EXPECT_TRUE(buffer.Locked());
    EXPECT_EQ(buffer.Charset(), kCharsetUtf16);
    EXPECT_EQ(buffer.Size(), 8);
    EXPECT_EQ(ReadAll(buffer), L"x\U0001F600y");
}

TEST(HtmlBuffer, CharsetNames) {
    const struct {
        const wchar_t* name;
        const wchar_t* entry;  // null: no charset
        int charset, codePage;
    } cases[] = {
        {L"UTF-8", L"utf-8", 1, kCodePageUtf8},
        {L"Shift_JIS", L"shift_jis", 128, 932},
        {L"iso-8859-2", L"8859-2", 31, 28592},
        {L"iso-8859-15", L"8859-15", 0, 1252},
        {L"windows-1251", L"1251", 204, 1251},
        {L"koi8-r", L"koi", 204, 1251},
        {L"euc-jp", L"euc-jp", 30, 932},
        {L"default", L"default", 1, 0},
        {L"us-ascii", nullptr, 0, 0},
        {L"", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const TBuffCharSetCodePageInfo* info = FindCharsetInfo(c.name);
        if (!c.entry) {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Name, c.entry);
        EXPECT_EQ(info->Charset, c.charset);
        EXPECT_EQ(info->CodePage, c.codePage);
    }
}

TEST(HtmlBuffer, CharsetAndCodePageConversions) {
    EXPECT_EQ(CharsetFromCodePage(0), 1);
    EXPECT_EQ(CharsetFromCodePage(28592), 31);
    EXPECT_EQ(CodePageFromCharset(2), 0);
    EXPECT_EQ(CodePageFromCharset(130), 1361);
    try {
        CodePageFromCharset(99);
        FAIL();
    } catch (const EConversionError& e) {
        EXPECT_EQ(e.Message(), L"Don't know equivalent code page for char set 99.");
    }
    try {
        CharsetFromCodePage(65001);
        FAIL();
    } catch (const EConversionError& e) {
        EXPECT_EQ(e.Message(), L"Don't know equivalent char set for code page 65001.");
    }
}
