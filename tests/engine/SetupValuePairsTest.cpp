#include "engine/core/SetupValuePairs.h"

#include "engine/core/EngineValues.h"

#include <gtest/gtest.h>

using namespace kf;

TEST(SetupValuePairs, LookupByNameLine) {
    Engine() = EngineValues{};
    EXPECT_EQ(LookupPairValue(L"offline"), L"");
    for (const wchar_t* line : {L"Offline", L"first", L"OFFLINE", L"second", L"value-only", L"vryntfx"})
        Engine().Script.SetupValuePairs.Add(line);
    EXPECT_EQ(LookupPairValue(L"offline"), L"first");
    EXPECT_EQ(LookupPairValue(L"first"), L"");  // a value line is no name
    EXPECT_EQ(LookupPairValue(L"vryntfx"), L"");
    Engine() = EngineValues{};
}

// The scrambled form is what tools/mkscript.py writes; the round trip of
// real values runs in CompiledScriptTest.
TEST(SetupValuePairs, DescrambleHexText) {
    EXPECT_EQ(DescrambleHexText(L"1B"), L"A");  // 'A' ^ 0x5A
    EXPECT_EQ(DescrambleHexText(L"1bD6"), L"AA");  // second key byte 0x97
    EXPECT_EQ(DescrambleHexText(L""), L"");
    for (const wchar_t* bad : {L"1", L"1G", L"xx", L"1B 0"}) EXPECT_EQ(DescrambleHexText(bad), L"") << bad;
}
