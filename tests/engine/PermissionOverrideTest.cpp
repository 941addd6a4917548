#include "engine/records/PermissionOverride.h"

#include "engine/core/ScriptVariables.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/TrustedEntries.h"
#include "engine/platform/UserToken.h"
#include "engine/records/RestartFiles.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestKeys.h"

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

namespace kf {
namespace {

const std::wstring kPermissionTestKey = test::OwnSoftwareKey(L"KfPermissionTest");
constexpr wchar_t kGuarded[] = L"D:P(A;;FR;;;WD)(A;;FA;;;SY)";

using test::Descriptor;
using test::DescriptorText;
using test::FileSecurityText;

std::wstring KeySecurityText(const std::wstring& key) {
    TRegKey opened;
    RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, READ_CONTROL, opened.Receive());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    GetSecurityInfo(opened.Get(), SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                    nullptr, nullptr, nullptr, &descriptor);
    TLocalMemory memory(descriptor);
    return descriptor ? DescriptorText(descriptor) : L"";
}

void GuardFile(const std::wstring& path) {
    TLocalMemory descriptor = Descriptor(kGuarded);
    ASSERT_TRUE(SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.Get()));
}

class PermissionOverrideTest : public ::testing::Test {
protected:
    void SetUp() override { SetScriptVariable(L"NATIVE_OVERRIDE_PERMISSIONS", L"true", L"test"); }
    void TearDown() override {
        SetScriptVariable(L"NATIVE_OVERRIDE_PERMISSIONS", L"FALSE", L"test");
        RegDeleteTreeW(HKEY_CURRENT_USER, kPermissionTestKey.c_str());
    }
    test::TempDir dir;
};

TEST_F(PermissionOverrideTest, NothingIsReadOrChangedWhenTheOverrideIsOff) {
    std::wstring file = dir / L"plain.txt";
    test::WriteBytes(file, "x");
    GuardFile(file);
    std::wstring before = FileSecurityText(file);
    SetScriptVariable(L"NATIVE_OVERRIDE_PERMISSIONS", L"yes", L"test");
    TSavedSecurity saved = OverrideFilePermissions(file);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(RestorePermissions(saved));
    EXPECT_EQ(FileSecurityText(file), before);
}

// Wine derives a file's list from its mode bits and keeps no other, so a
// file's list cannot be shown to come back as it was (a key's can, below):
// here the new file gets what the old one has.
TEST_F(PermissionOverrideTest, AReplacedFileGetsTheFormerOwnerAndList) {
    std::wstring file = dir / L"guarded.txt", replacement = dir / L"new.txt";
    test::WriteBytes(file, "old");
    GuardFile(file);
    TSavedSecurity saved = OverrideFilePermissions(file);
    ASSERT_TRUE(saved) << GetLastError();
    EXPECT_TRUE(saved->Saved.Owner && saved->Saved.Dacl);
    std::wstring overridden = FileSecurityText(file);
    EXPECT_EQ(overridden.rfind(L"O:" + test::UserSidText(), 0), 0u) << overridden;
    EXPECT_NE(overridden.find(L"(A;;FA;;;" + test::UserSidText() + L")"), std::wstring::npos) << overridden;

    test::WriteBytes(replacement, "new");
    EXPECT_TRUE(RestorePermissions(saved, replacement, true));
    EXPECT_TRUE(saved);  // kept
    EXPECT_EQ(FileSecurityText(replacement), FileSecurityText(file));
    EXPECT_TRUE(RestorePermissions(saved));
    EXPECT_FALSE(saved);
}

TEST_F(PermissionOverrideTest, OwnerOnlyAddsNoGrant) {
    std::wstring file = dir / L"owned.txt";
    test::WriteBytes(file, "x");
    GuardFile(file);
    TSavedSecurity saved = OverrideFilePermissions(file, true);
    ASSERT_TRUE(saved);
    EXPECT_EQ(FileSecurityText(file).find(L"(A;;FA;;;" + test::UserSidText() + L")"), std::wstring::npos);
}

TEST_F(PermissionOverrideTest, ARegistryKeyIsOpenedUpAndPutBack) {
    std::wstring key = std::wstring(kPermissionTestKey) + L"\\Guarded";
    TRegKey created;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              created.Receive(), nullptr),
              0L);
    TLocalMemory guarded = Descriptor(L"D:P(A;CI;KR;;;WD)(A;CI;KA;;;SY)(A;CI;KA;;;BA)");
    ASSERT_EQ(RegSetKeySecurity(created.Get(), DACL_SECURITY_INFORMATION, guarded.Get()), 0L);
    created.Reset();
    std::wstring before = KeySecurityText(key);

    TSavedSecurity saved = OverrideRegistryKeyPermissions(HKEY_CURRENT_USER, key);
    ASSERT_TRUE(saved) << GetLastError();
    EXPECT_NE(KeySecurityText(key).find(L";" + test::UserSidText() + L")"), std::wstring::npos);
    EXPECT_TRUE(RestorePermissions(saved));
    EXPECT_EQ(KeySecurityText(key), before);

    EXPECT_FALSE(OverrideRegistryKeyPermissions(HKEY_CURRENT_USER, std::wstring(kPermissionTestKey) + L"\\Missing"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(PermissionOverrideTest, DeletingALockedFileHandsBackItsSavedPermissions) {
    std::wstring file = dir / L"gone.txt";
    bool moved = true;
    TSavedSecurity backup;
    EXPECT_FALSE(DeleteOrRenameLockedFile(file, true, moved, &backup));  // absent
    EXPECT_FALSE(backup);

    test::WriteBytes(file, "x");
    EXPECT_FALSE(DeleteOrRenameLockedFile(file, true, moved, &backup));
    EXPECT_FALSE(test::FileExists(file));
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->ObjectName, file);
    EXPECT_TRUE(backup->Saved.Owner);
    test::WriteBytes(file, "new");
    EXPECT_TRUE(RestorePermissions(backup));
}

TEST(EntryPath, ALinkOnTheWayMakesAnotherPath) {
    struct {
        const wchar_t* given;
        const wchar_t* reached;
        bool same;
    } cases[] = {
        {L"C:\\App\\a.dll", L"\\\\?\\C:\\App\\a.dll", true},
        {L"c:\\app\\A.DLL", L"\\\\?\\C:\\App\\a.dll", true},
        {L"\\\\srv\\share\\a.dll", L"\\\\?\\UNC\\srv\\share\\a.dll", true},
        {L"C:\\Link\\a.dll", L"\\\\?\\C:\\Windows\\System32\\a.dll", false},
        {L"C:\\App\\a.dll", L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSameEntryPath(c.given, c.reached), c.same) << c.given << L" " << c.reached;
}

TEST(TrustedEntries, OnlyAdministratorsAndTheUserMayWrite) {
    std::wstring user = test::UserSidText();
    struct {
        std::wstring sddl;
        bool trusted;
    } cases[] = {
        {L"O:BAD:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;FR;;;BU)", true},
        {L"O:" + user + L"D:P(A;;FA;;;" + user + L")", true},
        {L"O:BUD:P(A;;FA;;;BA)", false},                    // an ordinary owner can rewrite the list
        {L"O:BAD:P(A;;FA;;;BA)(A;;FW;;;BU)", false},        // users may write
        {L"O:BAD:P(A;;0x4;;;AU)", false},                   // may append
        {L"O:BAD:P(A;OICIIO;FA;;;BU)(A;;FA;;;BA)", true},   // passes to children only
        {L"O:BAD:P(D;;FA;;;WD)(A;;FA;;;BA)", true},         // a denial grants nothing
        {L"O:BAD:P(A;;FA;;;BA)(A;;SD;;;WD)", false},        // everyone may delete
        {L"O:BAD:P(A;;FA;;;BA)(A;;WD;;;AU)", false},        // may change the permissions
        {L"O:SYD:P(A;;FA;;;SY)(A;;WO;;;BU)", false},        // may take ownership
    };
    std::vector<BYTE> userSid = ProcessUserSid();
    for (const auto& c : cases) {
        TLocalMemory descriptor = Descriptor(c.sddl);
        ASSERT_TRUE(descriptor) << c.sddl;
        PSID owner = nullptr;
        PACL dacl = nullptr;
        BOOL present = FALSE, defaulted = FALSE;
        GetSecurityDescriptorOwner(descriptor.Get(), &owner, &defaulted);
        GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl, &defaulted);
        EXPECT_EQ(IsWritableOnlyByTrusted(owner, present ? dacl : nullptr, userSid.data()), c.trusted) << c.sddl;
        // No list at all: everyone may do anything.
        EXPECT_FALSE(IsWritableOnlyByTrusted(owner, nullptr, userSid.data()));
    }
}

// For an elevated setup the user's programs that are not elevated are
// others: a folder they made (the user's, no label or a medium one) is
// not kept from them; a high label that forbids writing up is, and so is
// one the administrators or the system own with no write right for the user.
TEST(TrustedEntries, AnElevatedSetupKeepsOutTheUsersProgramsThatAreNotElevated) {
    const std::wstring user = test::UserSidText();
    const std::wstring own = L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)";
    struct {
        std::wstring sddl;
        bool kept;
    } cases[] = {
        {L"O:" + user + own, false},                                  // made without elevation
        {L"O:" + user + own + L"S:(ML;;NW;;;ME)", false},             // medium label
        {L"O:" + user + own + L"S:(ML;OICI;NW;;;HI)", true},          // the private folder of an elevated run
        {L"O:" + user + own + L"S:(ML;;NW;;;SI)", true},              // system level
        {L"O:" + user + own + L"S:(ML;;NR;;;HI)", false},             // high, but only reading is kept from them
        {L"O:" + user + own + L"S:(ML;OICIIO;NW;;;HI)", false},       // passed to children only
        {L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", true},  // the all-users cache
        {L"O:SYD:P(A;;FA;;;SY)(A;;FA;;;BA)", true},
        {L"O:BA" + own, false},                                       // the user may write
        {L"O:" + user + L"D:P(A;;FA;;;BA)(A;;FA;;;SY)", false},       // the user owns it
    };
    for (const auto& c : cases) {
        TLocalMemory descriptor = Descriptor(c.sddl);
        ASSERT_TRUE(descriptor) << c.sddl;
        PSID owner = nullptr;
        PACL dacl = nullptr, label = nullptr;
        BOOL present = FALSE, labelled = FALSE, defaulted = FALSE;
        GetSecurityDescriptorOwner(descriptor.Get(), &owner, &defaulted);
        GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl, &defaulted);
        GetSecurityDescriptorSacl(descriptor.Get(), &labelled, &label, &defaulted);
        EXPECT_EQ(IsKeptFromUnelevated(owner, dacl, labelled ? label : nullptr), c.kept) << c.sddl;
    }
}

}  // namespace
}  // namespace kf
