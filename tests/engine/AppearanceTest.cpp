#include "engine/core/ScriptVariables.h"
#include "engine/platform/Appearance.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace kf;

TEST(Appearance, MicaWords) {
    for (const wchar_t* yes : {L"TRUE", L"mica", L"Auto", L"UNTINTED", L"acrylic"}) {
        SetScriptVariable(L"MICA", yes, L"test");
        EXPECT_TRUE(IsMicaRequested()) << yes;
    }
    for (const wchar_t* no : {L"", L"FALSE", L"glass", L" TRUE"}) {
        SetScriptVariable(L"MICA", no, L"test");
        EXPECT_FALSE(IsMicaRequested()) << no;
    }
    DeleteScriptVariable(L"MICA");
}

TEST(Appearance, DarkModeFromTheUsersTheme) {
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    HKEY personalize = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &personalize, nullptr),
              ERROR_SUCCESS);
    DWORD light = 0;
    RegSetValueExW(personalize, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<BYTE*>(&light), sizeof light);
    EXPECT_EQ(GetDarkModeText(), L"TRUE");
    light = 1;
    RegSetValueExW(personalize, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<BYTE*>(&light), sizeof light);
    EXPECT_EQ(GetDarkModeText(), L"FALSE");
    RegDeleteValueW(personalize, L"AppsUseLightTheme");
    EXPECT_EQ(GetDarkModeText(), L"FALSE");
    RegCloseKey(personalize);
}
