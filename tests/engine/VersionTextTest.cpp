#include "engine/core/VersionText.h"

#include <gtest/gtest.h>

#include "engine/core/Text.h"

using namespace kf;

TEST(VersionText, PopTakesOffOnePartAtATime) {
    struct Case {
        const wchar_t* version;
        int32_t number;
        const wchar_t* rest;
    } cases[] = {
        {L"10.0.19041", 10, L"0.19041"},
        {L"beta", 0, L""},
        {L"", 0, L""},
        {L"x.3", 0, L"3"},
        {L"-2.1", -2, L"1"},
        {L"7.", 7, L""},
        {L"2147483647.1", 2147483647, L"1"},
        {L"2147483648.1", 0, L"1"},  // not a 32-bit integer
        {L"99999999999999999999999", 0, L""},
    };
    for (const Case& c : cases) {
        std::wstring version = c.version;
        EXPECT_EQ(PopVersionNumber(version), c.number) << WideToUtf8(c.version);
        EXPECT_EQ(version, c.rest) << WideToUtf8(c.version);
    }
    std::wstring version = L"1.x.3";
    PopVersionNumber(version);
    EXPECT_EQ(PopVersionNumber(version), 0);
    EXPECT_EQ(PopVersionNumber(version), 3);
}

TEST(VersionText, GreaterComparesTheFirstFourParts) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool greater;
    } cases[] = {
        {L"1.10", L"1.9", true},
        {L"1.9", L"1.10", false},
        {L"1.2", L"1.2.0.0", false},
        {L"1.2.0.0", L"1.2", false},
        {L"2", L"1.99.99.99", true},
        {L"1.2.3.4.9", L"1.2.3.4", false},
        {L"1.2.3.5", L"1.2.3.4.9", true},
        {L"1.0", L"-1.5", true},
        {L"", L"0", false},
        {L"0.0.0.1", L"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionGreater(c.a, c.b), c.greater) << WideToUtf8(c.a) << " > " << WideToUtf8(c.b);
}
