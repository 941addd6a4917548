#include <gtest/gtest.h>

#include "engine/platform/SystemError.h"
#include "services/admin/DACLUtils.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestKeys.h"

#include <algorithm>
#include <ostream>

namespace kf {
namespace {

using test::TempDir;

// The explicit entries of the object's list as read back: SID, type, mask, flags.
struct TEntry {
    std::wstring Sid;
    BYTE Type;
    DWORD Mask;
    BYTE Flags;
    bool operator==(const TEntry&) const = default;
    friend void PrintTo(const TEntry& e, std::ostream* out) {
        *out << std::string(e.Sid.begin(), e.Sid.end()) << " type " << int(e.Type) << " mask " << std::hex << e.Mask
             << " flags " << int(e.Flags);
    }
};

// The explicit entries of a list.
std::vector<TEntry> Explicit(const IAcl& list) {
    std::vector<TEntry> entries;
    for (int i = 0; i < list->GetCount(); ++i) {
        IAce ace = list->GetAce(i);
        if (ace->GetAceFlags() & INHERITED_ACE) continue;
        entries.push_back({ace->GetAccount()->GetSidText(), ace->GetAceType(), ace->GetAccess(), ace->GetAceFlags()});
    }
    return entries;
}

std::vector<TEntry> ReadBack(SE_OBJECT_TYPE type, const std::wstring& name) {
    IAcl list = SecurityObjectOf(type, name)->GetDacl();
    EXPECT_TRUE(list->GetValid()) << list->GetErrorText();
    return Explicit(list);
}

TEST(RegistryObjectNames, TheFirstRootOfTheTableIsReplacedWhereverItStands) {
    const struct {
        const wchar_t* Path;
        const wchar_t* Name;
    } cases[] = {
        {L"HKCU\\Software\\Kf", L"CURRENT_USER\\Software\\Kf"},
        {L"hkey_local_machine\\SOFTWARE", L"MACHINE\\SOFTWARE"},
        {L"\\HKLM\\SOFTWARE", L"\\MACHINE\\SOFTWARE"},
        {L"HKLM\\HKEY_USERS\\x", L"HKLM\\USERS\\x"},
        {L"SOFTWARE\\Kf", L"SOFTWARE\\Kf"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(RegistryPathToObjectName(c.Path), c.Name) << c.Path;
}

TEST(PermissionMasks, EachClassMapsTheKindsToItsObjectsRights) {
    TempDir dir;
    TFileSecurityObject file(dir.Path());
    EXPECT_EQ(file.AccessMask(pkWrite, false), DWORD(GENERIC_WRITE));
    EXPECT_EQ(file.AccessMask(pkWrite, true), 0x116u);
    EXPECT_EQ(file.AccessMask(TPermissionKind(4), false), 0u);
    TRegistrySecurityObject key(L"CURRENT_USER\\Software");
    EXPECT_EQ(key.AccessMask(pkExecute, true), 0u);
    EXPECT_EQ(key.AccessMask(pkFull, false), DWORD(KEY_ALL_ACCESS));
}

class KeySecurityTest : public testing::Test {
protected:
    void SetUp() override {
        HKEY created = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                                  nullptr), ERROR_SUCCESS);
        RegCloseKey(created);
    }
    void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, name_.c_str()); }
    const std::wstring name_ = test::OwnSoftwareKey(L"KfSecurityTest");
    const std::wstring key_ = RegistryPathToObjectName(L"HKCU\\" + name_);
};

// Wine derives a file's list from its mode bits and keeps no other, so the
// file's list is checked as written; a key's list is read back.
TEST_F(KeySecurityTest, GrantsOnAFileAndAKeyAreCheckedEntryByEntry) {
    TempDir dir;
    std::wstring path = dir / L"granted.txt";
    test::WriteBytes(path, "x");
    IAccount everyone = EveryoneAccount(), user = ProcessUserAccount();
    TFileSecurityObject file(path);
    file.SetAccess(everyone, PermissionKind(pkFull), 0);
    file.SetAccess(user, PermissionKind(pkRead), PermissionKind(pkWrite));
    file.Apply();
    std::vector<TEntry> written = Explicit(file.CurrentDacl());
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written[0], (TEntry{user->GetSidText(), ACCESS_DENIED_ACE_TYPE, 0x116, 0}));
    EXPECT_NE(std::find(written.begin(), written.end(), TEntry{L"S-1-1-0", ACCESS_ALLOWED_ACE_TYPE, GENERIC_ALL, 0}),
              written.end());
    EXPECT_EQ(written.back(), (TEntry{user->GetSidText(), ACCESS_ALLOWED_ACE_TYPE, GENERIC_READ, 0}));

    std::vector<TEntry> before = ReadBack(SE_REGISTRY_KEY, key_);
    {
        TRegistrySecurityObject object(key_);
        object.SetAccessEx(AuthenticatedUsersAccount(), PermissionKind(pkRead), 0, true, true, false, false);
        object.SetAccessEx(everyone, PermissionKind(pkFull), PermissionKind(pkWrite), true, true, false, false);
        object.Apply();
    }
    std::vector<TEntry> after = before;
    after.insert(after.begin(), {L"S-1-1-0", ACCESS_DENIED_ACE_TYPE, 0xD0006, 3});
    after.push_back({L"S-1-5-11", ACCESS_ALLOWED_ACE_TYPE, KEY_READ, 3});
    after.push_back({L"S-1-1-0", ACCESS_ALLOWED_ACE_TYPE, KEY_ALL_ACCESS, 3});
    EXPECT_EQ(ReadBack(SE_REGISTRY_KEY, key_), after);
}

// What the reset's list holds depends on what the parent passes down (the
// fallback has its own test); never a null list, which grants everyone all.
TEST_F(KeySecurityTest, AResetWritesAListNeverANullOne) {
    TRegistrySecurityObject object(key_);
    object.GrantFullAccess(EveryoneAccount());
    object.Apply();
    object.ClearDacl();
    object.Apply();
    IAcl read = SecurityObjectOf(SE_REGISTRY_KEY, key_)->GetDacl();
    EXPECT_TRUE(read->IsPresent());
}

TEST(SetAccess, AFailedEditLeavesTheListAsItWasAndNothingPending) {
    TempDir dir;
    TFileSecurityObject folder(dir.Path());
    folder.SetAccess(EveryoneAccount(), PermissionKind(pkRead), 0);
    auto before = folder.CurrentDacl()->GetUsedSize();
    EXPECT_THROW(folder.SetAccess(AccountByName(L"kf-no-such-account-3141"), PermissionKind(pkRead), 0), EOSError);
    EXPECT_EQ(folder.CurrentDacl()->GetUsedSize(), before);
    // Kinds that map to nothing change nothing.
    TRegistrySecurityObject key(L"CURRENT_USER\\Software");
    key.SetAccess(EveryoneAccount(), 0, PermissionKind(pkExecute));
    EXPECT_EQ(key.CurrentDacl()->GetUsedSize(), TRegistrySecurityObject(L"CURRENT_USER\\Software").CurrentDacl()->GetUsedSize());
}

TEST(SetAccess, AnObjectThatIsNotThereFailsOnCreation) {
    TempDir dir;
    try {
        TFileSecurityObject missing(dir / L"missing.txt");
        ADD_FAILURE();
    } catch (const EOSError& error) {
        EXPECT_EQ(error.ErrorCode(), DWORD(ERROR_FILE_NOT_FOUND));
    }
}

}  // namespace
}  // namespace kf
