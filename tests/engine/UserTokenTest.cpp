#include "engine/platform/EntrySecurity.h"
#include "engine/platform/UserToken.h"

#include "TestFiles.h"

#include <aclapi.h>

#include <gtest/gtest.h>

using namespace kf;

namespace {

// Whether the process token has the privilege enabled now.
bool PrivilegeEnabled(const wchar_t* name) {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    PRIVILEGE_SET set{1, PRIVILEGE_SET_ALL_NECESSARY, {{{}, 0}}};
    LookupPrivilegeValueW(nullptr, name, &set.Privilege[0].Luid);
    BOOL enabled = FALSE;
    PrivilegeCheck(token, &set, &enabled);
    CloseHandle(token);
    return enabled;
}

}  // namespace

TEST(UserToken, TheUserComesFromTheTokenNotTheEnvironment) {
    std::wstring user = GetUserOrDomainName(true);
    ASSERT_FALSE(user.empty());
    SetEnvironmentVariableW(L"USERNAME", L"somebody-else");
    EXPECT_EQ(GetUserOrDomainName(true), user);
    EXPECT_FALSE(ProcessUserSid().empty());
}

TEST(UserToken, ScopedPrivilegeIsRestored) {
    const wchar_t* name = SE_SHUTDOWN_NAME;
    SetTokenPrivilege(name, false);
    {
        TScopedPrivilege privilege(name);
        EXPECT_EQ(PrivilegeEnabled(name), privilege.Enabled());
    }
    EXPECT_FALSE(PrivilegeEnabled(name));
    EXPECT_FALSE(SetTokenPrivilege(L"SeNoSuchPrivilege", true));
}

// Putting the privilege back sets the last error: the error of the call the
// scope held, read after the scope, is that call's.
TEST(UserToken, AScopedPrivilegeKeepsTheLastErrorOfWhatItHeld) {
    {
        TScopedPrivilege privilege(SE_SHUTDOWN_NAME);
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    }
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PRIVILEGE_NOT_HELD));
}

TEST(UserToken, TakingOwnershipMakesTheUserTheOwner) {
    kf::test::TempDir dir;
    std::wstring file = dir / L"owned.txt";
    kf::test::WriteBytes(file, "x");
    ASSERT_TRUE(TakeOwnershipAndGrantAccess(file)) << GetLastError();
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                    nullptr, &descriptor),
              DWORD(ERROR_SUCCESS));
    std::vector<BYTE> user = ProcessUserSid();
    EXPECT_TRUE(EqualSid(owner, user.data()));
    LocalFree(descriptor);
    EXPECT_FALSE(TakeOwnershipAndGrantAccess(dir / L"missing.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}
