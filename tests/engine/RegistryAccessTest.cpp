#include "engine/platform/RegistryAccess.h"

#include "services/admin/ODBC.h"
#include "tests/engine/TestKeys.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

const std::wstring kKey = test::OwnSoftwareKey(L"KfRegistryAccessTest");

// Stores raw bytes, as another program may have written them.
void SetRaw(const std::wstring& name, DWORD type, const void* data, DWORD size) {
    TRegKey key;
    RegCreateKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(), nullptr);
    RegSetValueExW(key.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

class RegistryAccessTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str()); }
    DWORD error = 12345;
};

TEST_F(RegistryAccessTest, TypedValuesRoundTripAndKeepTheirStoredBytes) {
    ASSERT_TRUE(RegistryWriteString(HKEY_CURRENT_USER, kKey, L"s", L"text", error));
    ASSERT_TRUE(RegistryWriteExpandString(HKEY_CURRENT_USER, kKey, L"e", L"%TEMP%\\x", error));
    ASSERT_TRUE(RegistryWriteMultiString(HKEY_CURRENT_USER, kKey, L"m", std::wstring(L"a\0b", 3), error));
    ASSERT_TRUE(RegistryWriteDWord(HKEY_CURRENT_USER, kKey, L"d", 0xFFFFFFFF, error));
    ASSERT_TRUE(RegistryWriteBinary(HKEY_CURRENT_USER, kKey, L"b", {0x01, 0xFF}, error));
    EXPECT_EQ(error, 0u);

    std::wstring text;
    EXPECT_TRUE(RegistryReadString(HKEY_CURRENT_USER, kKey, L"s", text, error));
    EXPECT_EQ(text, L"text");
    EXPECT_TRUE(RegistryReadExpandString(HKEY_CURRENT_USER, kKey, L"e", text, error));
    EXPECT_EQ(text, L"%TEMP%\\x");
    // The multi-string is stored as "a", null, "b", null, null.
    TRegistryBytes raw;
    ASSERT_TRUE(RegistryReadValue(HKEY_CURRENT_USER, kKey, L"m", REG_MULTI_SZ, raw, error));
    EXPECT_EQ(raw, (TRegistryBytes{'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
    EXPECT_TRUE(RegistryReadMultiStringByPath(HKEY_CURRENT_USER, std::wstring(kKey) + L"\\m", text));
    EXPECT_EQ(text, std::wstring(L"a\0b\0", 4));
    DWORD number = 0;
    EXPECT_TRUE(RegistryReadDWord(HKEY_CURRENT_USER, kKey, L"d", number, error));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    TRegistryBytes bytes;
    EXPECT_TRUE(RegistryReadBinaryByPath(HKEY_CURRENT_USER, std::wstring(kKey) + L"\\b", bytes));
    EXPECT_EQ(bytes, (TRegistryBytes{0x01, 0xFF}));
    DWORD type = 0;
    EXPECT_TRUE(RegistryValueType(HKEY_CURRENT_USER, kKey, L"e", type));
    EXPECT_EQ(type, DWORD(REG_EXPAND_SZ));
}

TEST_F(RegistryAccessTest, HostileStoredValuesReadSafely) {
    // A text without its terminating null keeps its last character.
    SetRaw(L"bare", REG_SZ, L"abc", 3 * sizeof(wchar_t));
    // A number stored with more than four bytes gives its first four.
    const uint8_t wide[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SetRaw(L"wide", REG_DWORD, wide, sizeof wide);
    SetRaw(L"short", REG_DWORD, wide, 2);
    SetRaw(L"empty", REG_SZ, nullptr, 0);

    std::wstring text;
    EXPECT_TRUE(RegistryReadString(HKEY_CURRENT_USER, kKey, L"bare", text, error));
    EXPECT_EQ(text, L"abc");
    EXPECT_TRUE(RegistryReadString(HKEY_CURRENT_USER, kKey, L"empty", text, error));
    EXPECT_EQ(text, L"");
    DWORD number = 0;
    EXPECT_TRUE(RegistryReadDWord(HKEY_CURRENT_USER, kKey, L"wide", number, error));
    EXPECT_EQ(number, 0x04030201u);
    EXPECT_TRUE(RegistryReadDWord(HKEY_CURRENT_USER, kKey, L"short", number, error));
    EXPECT_EQ(number, 0x0201u);
    // Another type fails with error 0; a missing value with the system's code.
    EXPECT_FALSE(RegistryReadDWord(HKEY_CURRENT_USER, kKey, L"bare", number, error));
    EXPECT_EQ(error, 0u);
    EXPECT_FALSE(RegistryReadString(HKEY_CURRENT_USER, kKey, L"missing", text, error));
    EXPECT_EQ(error, DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryAccessTest, ListingsReachTheLongestNamesAndReportMissingKeys) {
    std::wstring longName(2000, L'v'), longKey(255, L'k');
    ASSERT_TRUE(RegistryWriteString(HKEY_CURRENT_USER, kKey, longName, L"x", error));
    ASSERT_TRUE(RegistryWriteString(HKEY_CURRENT_USER, kKey, L"", L"default", error));
    ASSERT_TRUE(RegistryWriteString(HKEY_CURRENT_USER, std::wstring(kKey) + L"\\" + longKey, L"", L"", error));
    std::vector<std::wstring> names;
    ASSERT_TRUE(RegistryListValueNames(HKEY_CURRENT_USER, kKey, names, error));
    EXPECT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), longName), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), L""), names.end());
    ASSERT_TRUE(RegistryListSubKeyNames(HKEY_CURRENT_USER, kKey, names, error));
    EXPECT_EQ(names, std::vector<std::wstring>{longKey});
    EXPECT_TRUE(RegistryKeyHasDefaultValue(HKEY_CURRENT_USER, kKey));

    std::wstring child = std::wstring(kKey) + L"\\" + longKey;
    EXPECT_TRUE(RegistryListSubKeyNames(HKEY_CURRENT_USER, child, names, error));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(RegistryListSubKeyNames(HKEY_CURRENT_USER, std::wstring(kKey) + L"\\none", names, error));
    EXPECT_EQ(error, DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryAccessTest, DeletionRemovesValuesAndEmptyKeys) {
    std::wstring child = std::wstring(kKey) + L"\\child";
    ASSERT_TRUE(RegistryWriteString(HKEY_CURRENT_USER, child, L"v", L"x", error));
    EXPECT_FALSE(IsRegistryKeyEmpty(HKEY_CURRENT_USER, child));
    EXPECT_TRUE(RegistryDeleteValue(HKEY_CURRENT_USER, child, L"v", error));
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, child, L"v"));
    EXPECT_TRUE(IsRegistryKeyEmpty(HKEY_CURRENT_USER, child));
    EXPECT_FALSE(RegistryDeleteKey(HKEY_CURRENT_USER, kKey, error));  // it still has a subkey
    EXPECT_TRUE(RegistryDeleteKey(HKEY_CURRENT_USER, child + L"\\", error));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, child));
    EXPECT_FALSE(RegistryDeleteValue(HKEY_CURRENT_USER, child, L"v", error));
    EXPECT_NE(error, 0u);
}

TEST(HexToBytesTest, ConvertsPairsAndStopsAtTheFirstBadPair) {
    const struct {
        std::wstring_view Text;
        TRegistryBytes Bytes;
    } cases[] = {
        {L"0aFF1", {0x0A, 0xFF}},
        {L"zz10", {0, 0}},
        {L"01zz02", {0x01, 0, 0}},
        {L"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(HexToBytes(c.Text), c.Bytes) << std::wstring(c.Text);
}

TEST(OdbcTest, InstallerErrorTextsCoverTheTableOnly) {
    EXPECT_EQ(OdbcInstallerErrorText(8), L"Invalid keyword-value pairs");
    EXPECT_EQ(OdbcInstallerErrorText(2), L"");
}

}  // namespace
}  // namespace kf
