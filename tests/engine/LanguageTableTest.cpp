#include "engine/core/LanguageTable.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "FakeUiLanguage.h"
#include "engine/core/UiLanguage.h"

using namespace kf;

TEST(LanguageTable, NameToLcidIgnoresCaseAndKnowsTheOldSpellings) {
    struct Case {
        const wchar_t* name;
        const wchar_t* lcid;
    } cases[] = {
        {L"German", L"1031"},           {L"GERMAN", L"1031"},
        {L"chinese (prc)", L"2052"},    {L"Spanish", L"3082"},
        {L"Basque", L"1069"},           {L"PORTUGESE (BRAZIL)", L"1046"},
        {L"Portugese (Portugal)", L"2070"}, {L"Klingon", L"1033"},
        {L"", L"1033"},                 {L" German", L"1033"},
    };
    for (const Case& c : cases) EXPECT_EQ(LanguageNameToLcid(c.name), c.lcid) << c.name;
}

TEST(LanguageTable, LcidToNameFallsBackThroughTheLocaleLanguage) {
    struct Case {
        unsigned lcid;
        const wchar_t* name;
    } cases[] = {
        {1046, L"Portuguese (Brazil)"},
        {2070, L"Portuguese (Portugal)"},
        {1028, L"Chinese (Taiwan)"},
        {2055, L"German"},   // German of Switzerland: its language is in the table
        {3084, L"French"},   // French of Canada
        {1081, L"English"},  // Hindi: not in the table
        {0x7FFF, L"English"},  // no such locale
    };
    for (const Case& c : cases) EXPECT_EQ(LcidToLanguageName(c.lcid), c.name) << c.lcid;
}

TEST(UiLanguage, ModesTakeTheLanguageFromWindowsOrTheScript) {
    test::FakeUiLanguageQueries fake;
    fake.systemDefault = 1036;
    fake.userDefault = 1031;
    fake.preferred = std::wstring(L"0413\0\0", 6);
    SetLanguageChoice(L"", L"Portugese (Brazil)");
    EXPECT_EQ(ResolveUiLanguage(L"INSTALL"), 1036u);
    EXPECT_EQ(ResolveUiLanguage(L"user"), 1031u);
    EXPECT_EQ(ResolveUiLanguage(L"System"), 0x413u);
    EXPECT_EQ(ResolveUiLanguage(L"SCRIPT"), 1046u);
    EXPECT_EQ(ResolveUiLanguage(L""), 1046u);
    SetLanguageChoice(L"", L"Klingon");
    EXPECT_EQ(ResolveUiLanguage(L""), 1033u);
    SetLanguageChoice(L"", L"");
}

TEST(UiLanguage, SystemModeAsksForTheBufferSizeFirst) {
    test::FakeUiLanguageQueries fake;
    fake.preferred = std::wstring(L"0407\0" L"0409\0\0", 11);
    EXPECT_EQ(ResolveUiLanguage(L"SYSTEM"), 1031u);
    ASSERT_EQ(fake.preferredCalls.size(), 2u);
    EXPECT_EQ(fake.preferredCalls[0].flags, static_cast<unsigned long>(MUI_LANGUAGE_ID));
    EXPECT_FALSE(fake.preferredCalls[0].withBuffer);
    EXPECT_TRUE(fake.preferredCalls[1].withBuffer);
    EXPECT_EQ(fake.preferredCalls[1].size, 11u);
}

TEST(UiLanguage, SystemModeFallsBackToTheSystemDefault) {
    test::FakeUiLanguageQueries fake;
    fake.systemDefault = 1049;
    fake.majorVersion = 5;  // before Vista the preferred languages are not asked for
    EXPECT_EQ(ResolveUiLanguage(L"SYSTEM"), 1049u);
    EXPECT_TRUE(fake.preferredCalls.empty());
    fake.majorVersion = 6;
    fake.preferredFails = true;
    EXPECT_EQ(ResolveUiLanguage(L"SYSTEM"), 1049u);
    fake.preferredFails = false;
    fake.preferred = std::wstring(L"\0\0", 2);
    EXPECT_EQ(ResolveUiLanguage(L"SYSTEM"), 1049u);
}

TEST(UiLanguage, RealWindowsQueriesGiveAKnownLanguage) {
    for (const wchar_t* mode : {L"INSTALL", L"SYSTEM", L"USER"}) EXPECT_NE(ResolveUiLanguage(mode), 0u) << mode;
}
