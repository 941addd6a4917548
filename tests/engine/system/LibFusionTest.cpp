// The .NET Framework's folders as each registry view tells them: a 32-bit
// setup that works on the 64-bit side of the system finds that side's
// framework, whatever it found on the other side before. Wine registers no
// framework, so the test writes both views' keys (to a root that holds no
// files) and removes them again.
#include "engine/platform/LibFusion.h"
#include "engine/platform/Wow64.h"

#include <gtest/gtest.h>

#include <string>

namespace kf::test {
namespace {

constexpr wchar_t kFrameworkKey[] = L"SOFTWARE\\Microsoft\\.NETFramework";

void WriteFramework(REGSAM view, const std::wstring& root, const wchar_t* policy) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFrameworkKey, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"InstallRoot", 0, REG_SZ, reinterpret_cast<const BYTE*>(root.c_str()),
                   DWORD((root.size() + 1) * sizeof(wchar_t)));
    HKEY policyKey = nullptr;
    RegCreateKeyExW(key, (std::wstring(L"Policy\\") + policy).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                    &policyKey, nullptr);
    RegCloseKey(policyKey);
    RegCloseKey(key);
}

void RemoveFramework(REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFrameworkKey, 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
    RegDeleteTreeW(key, nullptr);
    RegCloseKey(key);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kFrameworkKey, view, 0);
}

class LibFusion : public ::testing::Test {
protected:
    void SetUp() override {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            HKEY existing = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFrameworkKey, 0, KEY_READ | view, &existing) == ERROR_SUCCESS) {
                RegCloseKey(existing);
                GTEST_SKIP() << "this system has a .NET Framework of its own";
            }
        }
        WriteFramework(KEY_WOW64_32KEY, L"C:\\kf-fx32", L"v4.0");
        WriteFramework(KEY_WOW64_64KEY, L"C:\\kf-fx64", L"v2.0");
        written_ = true;
    }
    void TearDown() override {
        if (written_)
            for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) RemoveFramework(view);
        SetSetupPlatform(L"Win32");
        UseRegistryView32();
    }
    bool written_ = false;
};

std::wstring FolderInView(const wchar_t* platform, int index) {
    SetSetupPlatform(platform);
    TRegistryViewScope view;
    return GetDotNetFrameworkFolder(index);
}

TEST_F(LibFusion, EachViewFindsItsOwnFramework) {
    EXPECT_EQ(FolderInView(L"Win32", 3), L"C:\\kf-fx32\\v4.0.30319\\");
    // Only 2.0 on the 64-bit side: the newest is 2.0, and there is no 4.
    EXPECT_EQ(FolderInView(L"x64", 3), L"C:\\kf-fx64\\v2.0.50727\\");
    EXPECT_EQ(FolderInView(L"x64", 2), L"");
    EXPECT_EQ(FolderInView(L"x64", 1), L"C:\\kf-fx64\\v2.0.50727\\");
    EXPECT_EQ(FolderInView(L"Win32", 3), L"C:\\kf-fx32\\v4.0.30319\\");
    EXPECT_EQ(FolderInView(L"Win32", 0), L"");
}

}  // namespace
}  // namespace kf::test
