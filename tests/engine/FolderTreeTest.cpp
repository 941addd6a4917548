#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Platform.h"

#include "tests/engine/SecurityText.h"
#include "TestFiles.h"
#include "TestLinks.h"

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <vector>

using namespace kf;
using kf::test::FileSecurityText;
using kf::test::TempDir;
using kf::test::MakeFolderLink;
using kf::test::RemoveLeftoverLink;

namespace {

// A protected access list that grants the user nothing of its own: a change
// made through a link would show in it.
void RestrictAccess(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", SDDL_REVISION_1,
                                                         &descriptor, nullptr);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                          nullptr);
    LocalFree(descriptor);
}

std::vector<std::wstring> EntriesOf(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

// A tree with read-only, hidden and system files, nested folders and a link
// to a folder outside the tree.
class FolderTreeWithLink : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryW(target.c_str(), nullptr);
        kf::test::WriteFileWithAttributes(target + L"\\keep.txt", "keep", FILE_ATTRIBUTE_READONLY);
        RestrictAccess(target);
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        targetSecurity = FileSecurityText(target);
        targetAttributes = GetFileAttributesW(target.c_str());
        keepAttributes = GetFileAttributesW((target + L"\\keep.txt").c_str());
        CreateDirectoryW(tree.c_str(), nullptr);
        CreateDirectoryW((tree + L"\\sub").c_str(), nullptr);
        CreateDirectoryW((tree + L"\\sub\\deep").c_str(), nullptr);
        kf::test::WriteFileWithAttributes(tree + L"\\readonly.txt", "r", FILE_ATTRIBUTE_READONLY);
        kf::test::WriteFileWithAttributes(tree + L"\\sub\\hidden.txt", "h", FILE_ATTRIBUTE_HIDDEN);
        kf::test::WriteFileWithAttributes(tree + L"\\sub\\deep\\system.txt", "s", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
        ASSERT_TRUE(MakeFolderLink(tree, L"link", target)) << "cannot make a link to test with";
    }
    void TearDown() override { RemoveLeftoverLink(tree + L"\\link"); }

    void ExpectTargetUntouched() {
        EXPECT_EQ(kf::test::ReadBytes(target + L"\\keep.txt"), "keep");
        EXPECT_EQ(GetFileAttributesW((target + L"\\keep.txt").c_str()), keepAttributes);
        EXPECT_EQ(FileSecurityText(target), targetSecurity);
        EXPECT_EQ(GetFileAttributesW(target.c_str()), targetAttributes);
    }

    // What is left of the tree: nothing, or under Wine the link alone, which
    // Wine cannot remove.
    void ExpectOnlyLinkLeft(const std::vector<std::wstring>& left) {
        if (kf::RunningUnderWine())
            EXPECT_TRUE(left.empty() || left == std::vector<std::wstring>{L"link"});
        else
            EXPECT_TRUE(left.empty());
    }

    TempDir root;
    std::wstring target = root / L"target";
    std::wstring tree = root / L"tree";
    std::wstring targetSecurity;
    DWORD keepAttributes = 0;
    DWORD targetAttributes = 0;
};

}  // namespace

TEST_F(FolderTreeWithLink, DeleteTreeRemovesTheTreeButNotTheLinkTarget) {
    DeleteTree(ExtendedLengthPath(tree) + L"\\*.*");
    ExpectTargetUntouched();
    if (IsExistingFolder(tree)) ExpectOnlyLinkLeft(EntriesOf(tree));
}

TEST_F(FolderTreeWithLink, EmptyFolderLeavesTheFolderEmpty) {
    EmptyFolder(tree);
    ExpectTargetUntouched();
    EXPECT_TRUE(IsExistingFolder(tree));
    ExpectOnlyLinkLeft(EntriesOf(tree));
}

TEST(FolderTree, EmptyFolderCreatesAMissingFolderAndRejectsAnEmptyName) {
    TempDir root;
    std::wstring fresh = root / L"new\\level";
    EmptyFolder(fresh);
    EXPECT_TRUE(IsExistingFolder(fresh));
    EXPECT_THROW(EmptyFolder(L""), EInOutError);
}

TEST(FolderTree, DeletingALinkItselfLeavesItsTarget) {
    TempDir root;
    std::wstring target = root / L"target";
    CreateDirectoryW(target.c_str(), nullptr);
    kf::test::WriteBytes(target + L"\\keep.txt", "keep");
    ASSERT_TRUE(MakeFolderLink(root.Path(), L"link", target));
    DeleteTree(root / L"link\\*.*");
    EXPECT_EQ(kf::test::ReadBytes(target + L"\\keep.txt"), "keep");
    RemoveLeftoverLink(root / L"link");
}

// A hard link planted in a tree is one file under two names, the other one
// outside the tree: the deletion takes the name in the tree and changes
// nothing of the file (owner, list, attributes, content), and the file is
// never taken over, whoever deletes.
TEST(FolderTree, AFileWithAnotherNameLosesOnlyItsNameInTheTree) {
    TempDir root;
    const std::wstring outside = root / L"theirs.txt", tree = root / L"tree", name = tree + L"\\linked.txt";
    kf::test::WriteFileWithAttributes(outside, "theirs", FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(kf::test::SetAccessList(outside, L"D:P(A;;FRFW;;;WD)"));
    const std::wstring security = FileSecurityText(outside);
    const DWORD attributes = GetFileAttributesW(outside.c_str());
    CreateDirectoryW(tree.c_str(), nullptr);
    ASSERT_TRUE(CreateHardLinkW(name.c_str(), outside.c_str(), nullptr));

    EXPECT_FALSE(TakeOwnershipAndGrantAccess(name));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANT_ACCESS_FILE));
    DeleteTree(ExtendedLengthPath(tree) + L"\\*.*");
    EXPECT_FALSE(IsExistingFolder(tree));
    EXPECT_EQ(kf::test::ReadBytes(outside), "theirs");
    EXPECT_EQ(FileSecurityText(outside), security);
    EXPECT_EQ(GetFileAttributesW(outside.c_str()), attributes);
}
