// The access list of what the engine writes and later reads or loads. The
// Wine here keeps no list given at creation (a new folder reads back with
// its default entries), so the descriptor is read back as built.
#include "engine/platform/PrivateAccess.h"

#include "SecurityText.h"
#include "TestFiles.h"
#include "TestLinks.h"

#include "engine/core/EngineError.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <utility>

using namespace kf;

namespace {

const std::wstring kSystem = L"S-1-5-18";
const std::wstring kAdministrators = L"S-1-5-32-544";

std::wstring SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return L"?";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

// One allowing entry of an access list: whom and what.
struct TEntry {
    std::wstring Sid;
    ACCESS_MASK Mask;
    bool operator==(const TEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TEntry& entry) {
    return out << std::string(entry.Sid.begin(), entry.Sid.end()) << " 0x" << std::hex << entry.Mask;
}

std::vector<TEntry> Entries(PACL list) {
    std::vector<TEntry> entries;
    for (DWORD i = 0; list && i < list->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(list, i, reinterpret_cast<void**>(&ace))) continue;
        entries.push_back({SidText(&ace->SidStart), ace->Mask});
    }
    return entries;
}

// The label entry of a descriptor: integrity level SID and policy; empty
// when it has none.
std::pair<std::wstring, ACCESS_MASK> Label(PSECURITY_DESCRIPTOR descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    if (!GetSecurityDescriptorSacl(descriptor, &present, &list, &defaulted) || !present || !list || !list->AceCount)
        return {};
    SYSTEM_MANDATORY_LABEL_ACE* ace = nullptr;
    if (!GetAce(list, 0, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != SYSTEM_MANDATORY_LABEL_ACE_TYPE)
        return {L"not a label", 0};
    return {SidText(&ace->SidStart), ace->Mask};
}

}  // namespace

// A file that holds the run's secrets (unreadable) is kept from the
// reading of the user's programs that are not elevated as well.
TEST(PrivateAccess, OnlyTheUserTheSystemAndForAnElevatedSetupTheAdministratorsNothingInherited) {
    const std::wstring user = L"S-1-5-21-1-2-3-1000";
    for (auto [elevated, unreadable] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(testing::Message() << elevated << unreadable);
        TSecurityDescriptor security(PrivateAccessSddl(user, elevated, unreadable));
        PSECURITY_DESCRIPTOR descriptor = security.Attributes()->lpSecurityDescriptor;
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
        EXPECT_TRUE(control & SE_DACL_PROTECTED) << elevated;
        BOOL present = FALSE, defaulted = FALSE;
        PACL list = nullptr;
        ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted));
        std::vector<TEntry> expected = {{user, FILE_ALL_ACCESS}, {kSystem, FILE_ALL_ACCESS}};
        if (elevated) expected.push_back({kAdministrators, FILE_ALL_ACCESS});
        EXPECT_EQ(Entries(list), expected);
        // Children of the support folder inherit every entry.
        for (DWORD i = 0; i < list->AceCount; ++i) {
            ACE_HEADER* ace = nullptr;
            ASSERT_TRUE(GetAce(list, i, reinterpret_cast<void**>(&ace)));
            EXPECT_EQ(ace->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                      OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        }
        // Elevated: the user's processes that are not elevated may not write
        // (nor read a secret).
        auto label = Label(descriptor);
        if (elevated) {
            EXPECT_EQ(label.first, L"S-1-16-12288");
            EXPECT_EQ(label.second, static_cast<ACCESS_MASK>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP |
                                                             (unreadable ? SYSTEM_MANDATORY_LABEL_NO_READ_UP : 0)));
        } else {
            EXPECT_TRUE(label.first.empty());
        }
    }
}

TEST(PrivateAccess, ThisProcessGetsItsOwnUser) {
    EXPECT_NO_THROW(PrivateSecurity());
    EXPECT_FALSE(kf::test::UserSidText().empty());
}

// A file of that name is replaced by a new one; one that cannot be written
// leaves nothing behind.
TEST(PrivateAccess, WritePrivateFile) {
    kf::test::TempDir dir;
    const std::wstring file = dir / L"script.tmp";
    WritePrivateFile(file, std::string("new\0bytes", 9));
    EXPECT_EQ(kf::test::ReadBytes(file), std::string("new\0bytes", 9));
    WritePrivateFile(file, "again");
    EXPECT_EQ(kf::test::ReadBytes(file), "again");
    WritePrivateFile(file, "");
    EXPECT_EQ(kf::test::ReadBytes(file), "");

    const std::wstring unwritable = dir / L"no\\such\\folder\\script.tmp";
    EXPECT_THROW(WritePrivateFile(unwritable, "x"), EEngineError);
    EXPECT_EQ(GetFileAttributesW(unwritable.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A missing folder is made; one of the setup's own is used as it is; a
// file, a link in its place or on its way, and a folder whose list lets
// others write are refused. (Wine keeps no owner that is set: the owner's
// part is the trusted-entries table.)
TEST(PrivateAccess, UsePrivateFolder) {
    kf::test::TempDir dir;
    const std::wstring made = dir / L"made";
    EXPECT_TRUE(UsePrivateFolder(made));
    EXPECT_TRUE(UsePrivateFolder(made)) << "the setup's own";
    ASSERT_TRUE(CreateDirectoryW((made + L"\\sub").c_str(), nullptr));
    kf::test::WriteBytes(dir / L"file", "x");
    EXPECT_FALSE(UsePrivateFolder(dir / L"file"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    ASSERT_TRUE(kf::test::MakeFolderLink(dir.Path(), L"link", made));
    for (const std::wstring& linked : {dir / L"link", dir / L"link\\sub"}) {
        EXPECT_FALSE(UsePrivateFolder(linked)) << linked;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_REPARSE_ATTRIBUTE_CONFLICT)) << linked;
    }
    kf::test::RemoveLeftoverLink(dir / L"link");

    // What Wine keeps of a list is the owner's and everyone's part: the
    // other trustees are the trusted-entries table's.
    const struct {
        const wchar_t* Sddl;
        bool Private;
    } lists[] = {
        {L"D:P(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;WD)", true},  // everyone reads
        {L"D:P(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;WD)", false},  // everyone writes
    };
    for (const auto& list : lists) {
        const std::wstring folder = dir / L"planted";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(kf::test::SetAccessList(folder, list.Sddl));
        EXPECT_EQ(UsePrivateFolder(folder), list.Private) << list.Sddl;
        if (!list.Private) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << list.Sddl;
        }
        ASSERT_TRUE(kf::test::SetAccessList(folder, L"D:P(A;OICI;FA;;;WD)"));
        ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
    }
}

// A folder of the setup's user that carries no high label, as the user's
// programs that are not elevated make it (Wine reads every folder so), is
// trusted by a setup that is not elevated and refused by an elevated one.
TEST(PrivateAccess, AnElevatedSetupRefusesAFolderTheUsersProgramsMade) {
    kf::test::TempDir dir;
    const std::wstring folder = dir / L"unelevated";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(kf::test::SetAccessList(folder, kf::test::OnlyTrustedMayWrite()));
    EXPECT_EQ(CheckPrivateFolder(folder, false), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(CheckPrivateFolder(folder, true), DWORD(ERROR_ACCESS_DENIED));
}
