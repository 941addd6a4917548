// Windows Installer's product lists read without its library: a product
// with no key in any of them is unknown to it, and the product-state
// question is then answered without loading msi.dll.
#include "engine/platform/GuidText.h"
#include "engine/platform/MsiProductRecords.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestKeys.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace kf {
namespace {

// A product and a user of the machine's lists that no real product or
// account has, the test process's own: the registry is the prefix's.
const std::wstring kProduct = [] {
    wchar_t code[39];
    swprintf(code, std::size(code), L"{4B465052-4F44-5543-5400-%012lX}", GetCurrentProcessId());
    return std::wstring(code);
}();
const std::wstring kUser = test::OwnName(L"S-1-5-21-1-2-3");
constexpr wchar_t kInstaller[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\";

struct TListCase {
    HKEY Root;
    std::wstring Key;      // the product's key: "<packed>" stands for its packed code
    std::wstring Cleanup;  // what the test removes again
};

std::wstring WithPacked(std::wstring text) {
    const std::wstring packed = GuidToPackedGuid(kProduct);
    text.replace(text.find(L"<packed>"), 8, packed);
    return text;
}

TEST(MsiProductRecords, AProductInAnyListMayBeKnown) {
    ASSERT_FALSE(MsiMayKnowProduct(kProduct)) << "a key of an earlier run is left in the prefix";
    const std::wstring managed = std::wstring(kInstaller) + L"Managed\\" + kUser;
    const std::wstring userData = std::wstring(kInstaller) + L"UserData\\" + kUser;
    const TListCase cases[] = {
        {HKEY_CURRENT_USER, L"Software\\Microsoft\\Installer\\Products\\<packed>", L""},
        {HKEY_CURRENT_USER, L"Software\\Classes\\Installer\\Products\\<packed>", L""},
        {HKEY_LOCAL_MACHINE, L"Software\\Classes\\Installer\\Products\\<packed>", L""},
        {HKEY_LOCAL_MACHINE, managed + L"\\Installer\\Products\\<packed>", managed},
        {HKEY_LOCAL_MACHINE, userData + L"\\Products\\<packed>\\InstallProperties", userData},
    };
    for (const TListCase& list : cases) {
        const std::wstring key = WithPacked(list.Key);
        TRegKey created;
        ASSERT_EQ(RegCreateKeyExW(list.Root, key.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY, nullptr,
                                  created.Receive(), nullptr),
                  ERROR_SUCCESS)
            << key;
        created.Reset();
        EXPECT_TRUE(MsiMayKnowProduct(kProduct)) << key;
        const std::wstring cleanup = list.Cleanup.empty() ? key : list.Cleanup;
        EXPECT_TRUE(DeleteRegistryKeyTree(list.Root, cleanup, KEY_WOW64_64KEY)) << cleanup;
        EXPECT_FALSE(MsiMayKnowProduct(kProduct)) << "after " << key;
    }
}

TEST(MsiProductRecords, OnlyWindowsInstallerAnswersForACodeNotInRegistryForm) {
    for (const wchar_t* code : {L"", L"4B465052-4F44-5543-5400-0000000000A1", L"{4B465052-4F44-5543-5400-0000000000A}",
                                L"{4B465052-4F44-5543-5400-0000000000AG}", L"{4B465052+4F44-5543-5400-0000000000A1}"})
        EXPECT_TRUE(MsiMayKnowProduct(code)) << code;
}

// Nothing else in this program loads Windows Installer's library.
TEST(MsiProductRecords, AnUnknownProductIsAnsweredWithoutWindowsInstaller) {
    ASSERT_EQ(GetModuleHandleW(L"msi.dll"), nullptr);
    EXPECT_EQ(QueryMsiProductState(kProduct), -1);
    EXPECT_EQ(GetModuleHandleW(L"msi.dll"), nullptr);
}

}  // namespace
}  // namespace kf
