#include "services/admin/DACLUtils.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <map>
#include <string>
#include <vector>

namespace kf::test {
namespace {

constexpr const wchar_t* kKey = L"Software\\KfAccessCommandTest";

// A "Set Access Control" line: the object, then the flags that are on
// (parameter numbers) and the named account.
TLine AccessLine(const std::wstring& object, std::vector<int> on, const std::wstring& account = {}) {
    std::vector<std::wstring> params(16, L"FALSE");
    params[0] = object;
    params[5] = account;
    for (int n : on) params[size_t(n - 1)] = L"TRUE";
    return {L"Set Access Control", params};
}

// Explicit entries of a key's list (the test's key unless Key names
// another under HKCU): "SID type mask flags".
std::vector<std::wstring> KeyEntries(const std::wstring& key = kKey) {
    IAcl list = SecurityObjectOf(SE_REGISTRY_KEY, RegistryPathToObjectName(L"HKCU\\" + key))->GetDacl();
    std::vector<std::wstring> entries;
    if (!list->IsPresent()) entries.push_back(L"null list");
    for (int i = 0; i < list->GetCount(); ++i) {
        IAce ace = list->GetAce(i);
        if (ace->GetAceFlags() & INHERITED_ACE) continue;
        wchar_t mask[16];
        swprintf(mask, 16, L"%lx", static_cast<unsigned long>(ace->GetAccess()));
        entries.push_back(ace->GetAccount()->GetSidText() + L" " + std::to_wstring(ace->GetAceType()) + L" " + mask +
                          L" " + std::to_wstring(ace->GetAceFlags()));
    }
    return entries;
}

class SetAccessControl : public testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        before_ = KeyEntries();
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
    std::vector<std::wstring> With(std::vector<std::wstring> added) const {
        std::vector<std::wstring> entries = before_;
        entries.insert(entries.end(), added.begin(), added.end());
        return entries;
    }
    std::vector<std::wstring> before_;
    TScriptRunner runner_;
};

TEST_F(SetAccessControl, GrantsOnAKeyAreInheritedAndReadAndWriteGiveFull) {
    runner_.RunLines({
        {L"Set Variable", {L"WHO", L"S-1-5-32-551"}},
        AccessLine(L"HKCU\\Software\\KfAccessCommandTest", {2, 5, 7, 8, 9, 14}, L"$WHO$"),
    });
    EXPECT_EQ(KeyEntries(), With({L"S-1-1-0 0 f003f 3", L"S-1-5-32-551 0 f003f 3"}));
}

TEST_F(SetAccessControl, TheCurrentUserIsTheTokensUserAndEveryoneFullIsTraced) {
    SetEnvironmentVariableW(L"USERNAME", L"S-1-5-18");  // never taken for the user
    runner_.RunLines({AccessLine(L"HKCU\\Software\\KfAccessCommandTest", {3, 7, 9, 14})});
    EXPECT_EQ(KeyEntries(), With({ProcessUserAccount()->GetSidText() + L" 0 20019 3"}));
    runner_.RunLines({AccessLine(L"HKCU\\Software\\KfAccessCommandTest", {11, 14})});
    EXPECT_TRUE(runner_.TraceHas(L"everyone gets full control of HKCU\\Software\\KfAccessCommandTest"));
    EXPECT_EQ(KeyEntries().back(), L"S-1-1-0 0 f003f 3");
}

// Where the parent passes nothing down, a reset that inherits would leave
// the key without entries, open to its owner alone: the key's default list
// stands in.
TEST_F(SetAccessControl, AResetUnderAParentThatPassesNothingDownGivesTheKeysDefaultList) {
    const std::wstring child = std::wstring(kKey) + L"\\Child";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, child.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The parent: everyone in full, for itself only.
    PSECURITY_DESCRIPTOR parent = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KA;;;WD)", SDDL_REVISION_1, &parent,
                                                                     nullptr));
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, parent),
              ERROR_SUCCESS);
    RegCloseKey(key);
    LocalFree(parent);
    runner_.RunLines({AccessLine(L"HKCU\\" + child, {10, 14})});
    EXPECT_EQ(KeyEntries(child), (std::vector<std::wstring>{L"S-1-5-18 0 f003f 2", L"S-1-5-32-544 0 f003f 2",
                                                             L"S-1-5-32-545 0 20019 2", L"S-1-3-0 0 f003f 10"}));
}

TEST_F(SetAccessControl, FailuresAreTracedAndTheScriptGoesOn) {
    TempDir dir;
    runner_.RunLines({
        AccessLine(dir / L"missing.txt", {2, 7, 9, 12}),
        AccessLine(L"HKCU\\Software\\KfAccessCommandTest", {5, 7, 9, 14}, L"kf-no-such-account-3141"),
        AccessLine(L"HKCU\\Software\\KfAccessCommandTest", {2, 7, 9}),  // no object kind: nothing
        {L"Set Variable", {L"AFTER", L"reached"}},
    });
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"reached");
    EXPECT_TRUE(runner_.TraceHas(L"missing.txt: "));
    EXPECT_TRUE(runner_.TraceHas(L"no account for the named account"));
    EXPECT_EQ(KeyEntries(), before_);
}

}  // namespace
}  // namespace kf::test
