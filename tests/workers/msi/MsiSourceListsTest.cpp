// The source-list repairs before a removal and the temporary packages'
// clean-up, on a product root of the test's own under the user's hive.
#include "engine/platform/GuidText.h"
#include "engine/platform/RegistryAccess.h"
#include "workers/MsiSourceLists.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

constexpr wchar_t kRoot[] = L"Software\\KfMsiSourceTest\\Products\\";
constexpr wchar_t kSourceListProduct[] = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E99}";

TEST(MsiSourceLists, NumberingAndLastUsedSource) {
    const std::pair<std::vector<std::wstring>, long long> numbers[] = {
        {{}, 1}, {{L"1", L"3"}, 4}, {{L"x", L"2a", L"-5", L""}, 1}, {{L"10", L"9"}, 11}};
    for (const auto& [names, next] : numbers) EXPECT_EQ(NextSourceNumber(names), next);

    const std::pair<const wchar_t*, const wchar_t*> lastUsed[] = {
        {L"n;1;C:\\Old\\", L"n;1;C:\\NEW\\"}, {L"C:\\Old\\", L"C:\\NEW\\"}, {L"", L"C:\\NEW\\"}};
    for (auto [before, after] : lastUsed) EXPECT_EQ(LastUsedSourceWith(before, L"C:\\NEW\\"), after) << before;
}

TEST(MsiSourceLists, RepairsTheProductsKeysOnly) {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KfMsiSourceTest");
    const std::wstring sourceList = std::wstring(kRoot) + GuidToPackedGuid(kSourceListProduct) + L"\\SourceList\\";
    DWORD error = 0;
    RegistryWriteExpandString(HKEY_CURRENT_USER, sourceList, L"LastUsedSource", L"n;1;C:\\Old\\", error);
    RegistryWriteString(HKEY_CURRENT_USER, sourceList + L"Media\\", L"MediaPackage", L"\\OLD\\", error);
    RegistryWriteExpandString(HKEY_CURRENT_USER, sourceList + L"Net\\", L"1", L"C:\\Old\\", error);
    RegistryWriteExpandString(HKEY_CURRENT_USER, sourceList + L"Net\\", L"3", L"C:\\Older\\", error);

    FixSourceListKey(HKEY_CURRENT_USER, kRoot, kSourceListProduct, L"C:\\MSI\\", L"C:\\MSI\\DATA\\", L"\\MSI\\");
    std::wstring text;
    ASSERT_TRUE(RegistryReadExpandString(HKEY_CURRENT_USER, sourceList, L"LastUsedSource", text, error));
    EXPECT_EQ(text, L"n;1;C:\\MSI\\");
    ASSERT_TRUE(RegistryReadExpandString(HKEY_CURRENT_USER, sourceList + L"Media\\", L"MediaPackage", text, error));
    EXPECT_EQ(text, L"\\MSI\\");
    ASSERT_TRUE(RegistryReadExpandString(HKEY_CURRENT_USER, sourceList + L"Net\\", L"4", text, error));
    EXPECT_EQ(text, L"C:\\MSI\\");
    ASSERT_TRUE(RegistryReadExpandString(HKEY_CURRENT_USER, sourceList + L"Net\\", L"5", text, error));
    EXPECT_EQ(text, L"C:\\MSI\\DATA\\");

    // Another product's records are not made up.
    const wchar_t other[] = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E98}";
    FixSourceListKey(HKEY_CURRENT_USER, kRoot, other, L"C:\\MSI\\", L"C:\\MSI\\DATA\\", L"\\MSI\\");
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, std::wstring(kRoot) + GuidToPackedGuid(other)));
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KfMsiSourceTest");
}

TEST(MsiSourceLists, UserAccountNamesDomainAndUser) {
    const std::wstring account = GetCurrentUserAccount();
    ASSERT_NE(account.find(L'\\'), std::wstring::npos) << account;
    EXPECT_GT(account.size(), account.find(L'\\') + 1);
}

}  // namespace
}  // namespace kf::test
