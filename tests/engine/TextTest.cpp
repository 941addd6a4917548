#include "engine/Text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kf;

TEST(Text, Utf8RoundTripKeepsNonAscii) {
    std::wstring text = L"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    EXPECT_EQ(WideToUtf8(L"\u00e9"), "\xC3\xA9");
}

TEST(Text, CaseInsensitiveOperations) {
    EXPECT_TRUE(SameText(L"TargetDir", L"TARGETDIR"));
    EXPECT_FALSE(SameText(L"abc", L"abcd"));
    EXPECT_EQ(FindText(L"xx$TargetDir$", L"$TARGETDIR$"), 2u);
    EXPECT_EQ(ReplaceAll(L"a#X#b#x#", L"#x#", L"1", true), L"a1b1");
    EXPECT_EQ(ReplaceAll(L"a#X#b#x#", L"#x#", L"1"), L"a#X#b1");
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
