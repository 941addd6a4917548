#include "engine/core/WinHandle.h"
#include "engine/platform/InheritedAccess.h"
#include "engine/platform/PrivateStaging.h"
#include "engine/platform/UserToken.h"

#include "SecurityText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sddl.h>

using namespace kf;
using kf::test::Descriptor;
using kf::test::FileSecurityText;
using kf::test::SetAccessList;
using kf::test::TempDir;

namespace {

const ACL* ListOf(const TLocalMemory& descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    GetSecurityDescriptorDacl(descriptor.Get(), &present, &list, &defaulted);
    return list;
}

std::wstring ListText(const ACL* list, SECURITY_DESCRIPTOR_CONTROL control = 0) {
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, const_cast<ACL*>(list), FALSE);
    if (control) SetSecurityDescriptorControl(&descriptor, control, control);
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(&descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                         &text, nullptr);
    std::wstring result = text ? text : L"";
    LocalFree(text);
    return result;
}

std::wstring SidText(const std::vector<BYTE>& sid) {
    wchar_t* text = nullptr;
    ConvertSidToStringSidW(const_cast<BYTE*>(sid.data()), &text);
    std::wstring result = text ? text : L"";
    LocalFree(text);
    return result;
}

// The list a new file Path reads back once given Access: Wine keeps only
// what a file's mode can hold of a list, so what a file was given is
// compared by this.
std::wstring ListGivenTo(const std::wstring& path, const TNewFileAccess& access) {
    kf::test::WriteBytes(path, "");
    UniqueHandle file(
        CreateFileW(path.c_str(), WRITE_DAC | WRITE_OWNER, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(SetFileAccess(file.Get(), access), 0u);
    return FileSecurityText(path);
}

// A folder whose entries for files and folders differ.
constexpr wchar_t kTargetFolder[] =
    L"D:P(A;OI;GR;;;BU)(A;CI;FA;;;WD)(A;OICIIO;FA;;;CO)(A;;FA;;;BA)(D;OINP;FW;;;BG)(A;OICI;FA;;;SY)";

}  // namespace

// What a file gets from its folder: the entries files inherit (not those
// for subfolders or the folder alone), each inherited, generic rights as
// file rights, the creator's owner entry for the owner; a folder that
// passes nothing on gives the token's default list unchanged.
TEST(InheritedAccess, NewFileGetsWhatItsFolderPassesOn) {
    const std::vector<BYTE> owner = ProcessNewObjectSid(false), group = ProcessNewObjectSid(true);
    ASSERT_FALSE(owner.empty());
    TLocalMemory fallback = Descriptor(L"D:(A;;FA;;;SY)(A;;FR;;;BU)");
    const ACL* defaultAcl = ListOf(fallback);
    const std::vector<BYTE> defaultList(reinterpret_cast<const BYTE*>(defaultAcl),
                                        reinterpret_cast<const BYTE*>(defaultAcl) + defaultAcl->AclSize);
    struct TCase {
        const wchar_t* folder;
        std::wstring file;  // empty: the default list
    };
    const TCase cases[] = {
        {kTargetFolder, L"D:AI(A;ID;FR;;;BU)(A;ID;FA;;;" + SidText(owner) + L")(D;ID;FW;;;BG)(A;ID;FA;;;SY)"},
        {L"D:(A;OICI;GA;;;CG)", L"D:AI(A;ID;FA;;;" + SidText(group) + L")"},
        {L"D:P(A;CI;FA;;;WD)(A;;FA;;;BA)", L""},
        {L"D:", L""},
        {nullptr, L""},  // no list at all
    };
    for (const auto& c : cases) {
        TLocalMemory folder = c.folder ? Descriptor(c.folder) : TLocalMemory();
        const TNewFileAccess access =
            InheritedFileAccess(c.folder ? ListOf(folder) : nullptr, defaultList, PSID(owner.data()),
                                PSID(const_cast<BYTE*>(group.data())));
        const ACL* list = reinterpret_cast<const ACL*>(access.List.data());
        EXPECT_EQ(access.Inherited, !c.file.empty()) << (c.folder ? c.folder : L"(none)");
        EXPECT_EQ(ListText(list, access.Inherited ? SE_DACL_AUTO_INHERITED : 0),
                  c.file.empty() ? ListText(defaultAcl) : c.file)
            << (c.folder ? c.folder : L"(none)");
    }
}

// The label a file moved into place gets is its folder's for files, as an
// inherited entry, and otherwise none: never the staging folder's high
// label, which would keep the user's own programs from a file in a folder
// they may write. (Wine keeps no label, so what the move writes is shown by
// what it computes.)
TEST(InheritedAccess, NewFileGetsTheLabelItsFolderPassesOnAndNoOther) {
    const std::wstring none;
    const struct {
        const wchar_t* folder;
        std::wstring file;  // level, policy and flags of the file's one entry
    } cases[] = {
        {L"S:(ML;OICI;NW;;;HI)", L"S-1-16-12288 1 " + std::to_wstring(INHERITED_ACE)},
        {L"S:(ML;OI;NWNR;;;LW)", L"S-1-16-4096 3 " + std::to_wstring(INHERITED_ACE)},
        {L"S:(ML;CI;NW;;;HI)", none},  // for subfolders only
        {L"S:(ML;;NW;;;HI)", none},    // the folder's own
        {nullptr, none},
    };
    for (const auto& c : cases) {
        TLocalMemory folder = c.folder ? Descriptor(c.folder) : TLocalMemory();
        BOOL present = FALSE, defaulted = FALSE;
        PACL label = nullptr;
        if (c.folder) {
            ASSERT_TRUE(GetSecurityDescriptorSacl(folder.Get(), &present, &label, &defaulted));
        }
        std::vector<BYTE> given = InheritedFileLabel(label);
        auto* list = reinterpret_cast<ACL*>(given.data());
        ASSERT_TRUE(IsValidAcl(list)) << "an empty list takes the staging label away";
        std::wstring file;
        SYSTEM_MANDATORY_LABEL_ACE* ace = nullptr;
        if (list->AceCount == 1 && GetAce(list, 0, reinterpret_cast<void**>(&ace)))
            file = SidText(std::vector<BYTE>(reinterpret_cast<BYTE*>(&ace->SidStart),
                                             reinterpret_cast<BYTE*>(&ace->SidStart) + GetLengthSid(&ace->SidStart))) +
                   L" " + std::to_wstring(ace->Mask) + L" " + std::to_wstring(ace->Header.AceFlags);
        EXPECT_LE(list->AceCount, 1u);
        EXPECT_EQ(file, c.file) << (c.folder ? c.folder : L"(none)");
    }
}

class PrivateStagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryW(staging.c_str(), nullptr);
        CreateDirectoryW(program.c_str(), nullptr);
        ASSERT_TRUE(SetAccessList(staging, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"));
        ASSERT_TRUE(SetAccessList(program, kTargetFolder));
        kf::test::WriteBytes(source, std::string(4321, 'p'));
        ASSERT_TRUE(SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        stagingList = FileSecurityText(source);
        ASSERT_EQ(ReadNewFileAccess(program, access), 0u);
    }
    void TearDown() override { ForgetPrivateStagingFiles(); }

    TempDir root;
    std::wstring staging = root / L"staging", program = root / L"Program";
    std::wstring source = staging + L"\\payload.dll", target = program + L"\\payload.dll";
    std::wstring stagingList;
    TNewFileAccess access;
};

// The staging copy leaves the staging folder for its target, where it has
// exactly the list a new file there gets (read back: Wine stores lists
// without enforcing them), normal attributes and its size; a second place
// copies it from there while it is still that file.
TEST_F(PrivateStagingTest, StagingCopyMovesIntoPlaceWithItsFolderList) {
    uint64_t size = 0;
    ASSERT_EQ(MoveStagingFileIntoPlace(source, target, access, size), 0u);
    EXPECT_EQ(size, 4321u);
    EXPECT_FALSE(IsExistingFile(source)) << "no name in the staging folder reaches the installed file";
    EXPECT_EQ(kf::test::ReadBytes(target), std::string(4321, 'p'));
    EXPECT_EQ(FileSecurityText(target), ListGivenTo(program + L"\\expected.dll", access));
    EXPECT_NE(FileSecurityText(target), stagingList);
    EXPECT_EQ(GetFileAttributesW(target.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);

    UniqueHandle held;
    EXPECT_EQ(OpenMovedStagingFile(source, held), target);
    EXPECT_TRUE(held);
    EXPECT_FALSE(DeleteFileW(target.c_str())) << "held against removal while it is copied";
    held.Reset();
    ASSERT_TRUE(MoveFileW(target.c_str(), (program + L"\\aside.dll").c_str()));
    kf::test::WriteBytes(target, "another file");
    EXPECT_EQ(OpenMovedStagingFile(source, held), L"") << "no longer the file that was moved there";
    EXPECT_FALSE(held);
}

// A file's number comes from its folder's listing, read once: a staging
// file that another took the place of after the listing (the first file
// there still keeps its number under another name) is known by the number
// of the file actually moved, so a second place copies the right one.
TEST_F(PrivateStagingTest, AFileReplacedAfterItsFolderWasListedKeepsItsOwnNumber) {
    const std::wstring second = staging + L"\\second.dll", secondTarget = program + L"\\second.dll";
    kf::test::WriteBytes(second, "first");
    uint64_t size = 0;
    ASSERT_EQ(MoveStagingFileIntoPlace(source, target, access, size), 0u);  // lists the staging folder
    ASSERT_TRUE(MoveFileW(second.c_str(), (staging + L"\\aside.dll").c_str()));
    kf::test::WriteBytes(second, "the file in its place");
    ASSERT_EQ(MoveStagingFileIntoPlace(second, secondTarget, access, size), 0u);
    EXPECT_EQ(size, 21u);
    UniqueHandle held;
    EXPECT_EQ(OpenMovedStagingFile(second, held), secondTarget);
}

// A target that turned up meanwhile is left alone, a list that cannot be
// given at the target takes the file back, and a file that something else
// has open (a reader that would see it change place and list under it)
// is not moved: either way the staging copy stays where it was, with its
// own list; a missing one is an error.
TEST_F(PrivateStagingTest, StagingCopyStaysWhereItCannotMove) {
    // Wine reads a list back from the file's mode, which read-only changes.
    ASSERT_TRUE(SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL));
    const std::wstring ownList = FileSecurityText(source);
    kf::test::WriteBytes(target, "old");
    uint64_t size = 0;
    EXPECT_EQ(MoveStagingFileIntoPlace(source, target, access, size), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(kf::test::ReadBytes(target), "old");
    EXPECT_EQ(kf::test::ReadBytes(source), std::string(4321, 'p'));
    EXPECT_EQ(FileSecurityText(source), ownList);

    const std::wstring other = program + L"\\other.dll";
    EXPECT_EQ(MoveStagingFileIntoPlace(source, other, TNewFileAccess(), size), static_cast<DWORD>(ERROR_INVALID_ACL));
    EXPECT_FALSE(IsExistingFile(other)) << "no list of its folder: not left there";
    EXPECT_EQ(kf::test::ReadBytes(source), std::string(4321, 'p'));
    EXPECT_EQ(FileSecurityText(source), ownList);
    UniqueHandle held;
    EXPECT_EQ(OpenMovedStagingFile(source, held), L"");

    {
        UniqueHandle reader(CreateFileW(source.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        EXPECT_EQ(MoveStagingFileIntoPlace(source, other, access, size),
                  static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_FALSE(IsExistingFile(other));
    EXPECT_EQ(FileSecurityText(source), ownList);
    EXPECT_EQ(MoveStagingFileIntoPlace(staging + L"\\missing.dll", program + L"\\other.dll", access, size),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
