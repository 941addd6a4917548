#include "engine/core/Text.h"

#include "tests/engine/UnicodeBytes.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <limits>

using namespace kf;

TEST(Text, Utf8RoundTripKeepsNonAscii) {
    std::wstring text = L"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    EXPECT_EQ(WideToUtf8(L"\u00e9"), "\xC3\xA9");
}

// A Unicode file reads as the encoding its mark names ("FF FE 00 00" is
// UTF-32's, not UTF-16's before a NUL) and is written back byte for byte;
// bytes that are no text in that encoding, or text it cannot hold, are
// refused rather than changed.
TEST(Text, UnicodeFilesReadAndWriteInTheirOwnForm) {
    using test::TUnicodeForm;
    const std::u32string text = U"caf\u00E9 \U0001F600\r\n";
    const std::wstring wide = L"caf\u00E9 \U0001F600\r\n";
    const std::pair<TUnicodeForm, TTextEncoding> forms[] = {
        {TUnicodeForm::Utf16Le, TTextEncoding::Utf16Le}, {TUnicodeForm::Utf16Be, TTextEncoding::Utf16Be},
        {TUnicodeForm::Utf32Le, TTextEncoding::Utf32Le}, {TUnicodeForm::Utf32Be, TTextEncoding::Utf32Be}};
    for (const auto& [form, encoding] : forms) {
        SCOPED_TRACE(static_cast<int>(form));
        const std::string bytes = test::UnicodeBytes(text, form);
        EXPECT_EQ(DetectTextEncoding(bytes), encoding);
        EXPECT_EQ(DecodeTextExactly(bytes, encoding), wide);
        EXPECT_EQ(EncodeText(wide, encoding), bytes);
        EXPECT_EQ(SelfDescribedTextEncoding(bytes), encoding);
    }
    const std::string le = test::UnicodeBytes(U"a", TUnicodeForm::Utf32Le);
    const std::string refused[] = {le + "b", le + std::string("\0\xD8\0\0", 4), le + std::string("\0\0\x11\0", 4)};
    for (const std::string& bytes : refused) EXPECT_EQ(DecodeTextExactly(bytes, TTextEncoding::Utf32Le), std::nullopt);
    EXPECT_EQ(DecodeText(refused[2], TTextEncoding::Utf32Le), L"a\uFFFD");
    EXPECT_EQ(EncodeText(L"a\xD800", TTextEncoding::Utf32Be), std::nullopt);
}

TEST(Text, CaseInsensitiveOperations) {
    EXPECT_TRUE(SameText(L"TargetDir", L"TARGETDIR"));
    EXPECT_FALSE(SameText(L"abc", L"abcd"));
    EXPECT_EQ(FindText(L"xx$TargetDir$", L"$TARGETDIR$"), 2u);
    EXPECT_EQ(ReplaceAll(L"a#X#b#x#", L"#x#", L"1", true), L"a1b1");
    EXPECT_EQ(ReplaceAll(L"a#X#b#x#", L"#x#", L"1"), L"a#X#b1");
}

// ASCII text is mapped without the system; both ways must agree on every
// ASCII unit, and text with other units still gets the system's mapping.
TEST(Text, CaseMappingAgreesWithTheSystem) {
    std::wstring ascii;
    for (wchar_t c = 1; c < 0x80; ++c) ascii += c;
    for (DWORD flag : {LCMAP_UPPERCASE, LCMAP_LOWERCASE}) {
        std::wstring system = ascii;
        LCMapStringW(LOCALE_INVARIANT, flag, system.data(), static_cast<int>(system.size()), system.data(),
                     static_cast<int>(system.size()));
        EXPECT_EQ(flag == LCMAP_UPPERCASE ? UpperCase(ascii) : LowerCase(ascii), system);
    }
    EXPECT_EQ(UpperCase(L"\u00e9t\u00e9 x"), L"\u00c9T\u00c9 X");
    EXPECT_EQ(LowerCase(L"\u00c4RGER"), L"\u00e4rger");
    EXPECT_TRUE(SameText(L"\u00e9t\u00e9", L"\u00c9T\u00c9"));
    EXPECT_FALSE(SameText(L"\u00e9te", L"ETE"));
}

TEST(Text, IntegerParsing) {
    long long v = 0;
    EXPECT_TRUE(TryTextToInt(L" -12 ", v));
    EXPECT_EQ(v, -12);
    EXPECT_TRUE(TryTextToInt(L"-9223372036854775808", v));
    EXPECT_EQ(v, std::numeric_limits<long long>::min());
    EXPECT_TRUE(TryTextToInt(L"9223372036854775807", v));
    EXPECT_EQ(v, std::numeric_limits<long long>::max());
    for (const wchar_t* bad : {L"", L"-", L"1x", L"x", L"9223372036854775808", L"99999999999999999999"})
        EXPECT_FALSE(TryTextToInt(bad, v)) << bad;
}

TEST(Text, FindTextPositionBothWays) {
    struct Case {
        const wchar_t* sub;
        const wchar_t* text;
        bool caseSensitive;
        long long offset;
        bool forward;
        size_t expected;
    };
    const Case cases[] = {
        {L"ab", L"xabab", true, 0, false, 4},  {L"ab", L"xabab", true, 0, true, 0},
        {L"ab", L"xabab", true, 3, true, 4},   {L"ab", L"xabab", true, 1, true, 2},
        {L"AB", L"xabab", false, 1, true, 2},  {L"AB", L"xabab", true, 1, true, 0},
        {L"ab", L"xabab", true, 3, false, 2},  {L"ab", L"xabab", true, 5, false, 4},
        {L"", L"xabab", true, 1, true, 0},     {L"ab", L"", true, 1, true, 0},
        {L"abc", L"xabab", true, 0, false, 0}, {L"ab", L"xabab", true, 9, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindTextPosition(c.sub, c.text, c.caseSensitive, c.offset, c.forward), c.expected)
            << c.sub << " in " << c.text << " offset " << c.offset << (c.forward ? " forward" : " backward");
}

TEST(Text, SplitAtSeparator) {
    using Pair = std::pair<std::wstring, std::wstring>;
    EXPECT_EQ(SplitAtSeparator(L"a=b", L"="), Pair(L"a", L"b"));
    EXPECT_EQ(SplitAtSeparator(L"a=b=c", L"="), Pair(L"a", L"b=c"));
    EXPECT_EQ(SplitAtSeparator(L"abc", L"="), Pair(L"abc", L""));
    EXPECT_EQ(SplitAtSeparator(L"abc", L""), Pair(L"abc", L""));
}
