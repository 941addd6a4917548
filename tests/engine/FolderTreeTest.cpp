#include "engine/EngineError.h"
#include "engine/FolderTree.h"
#include "engine/LongPath.h"
#include "engine/Text.h"

#include "TestFiles.h"

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <vector>

using namespace kf;
using kf::test::TempDir;

namespace {

// A junction through the system's mount-point call.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    struct MountPointBuffer {
        DWORD tag;
        WORD dataLength, reserved, substituteOffset, substituteLength, printOffset, printLength;
        wchar_t paths[1024];
    } buffer{};
    std::wstring substitute = L"\\??\\" + target;
    buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
    buffer.substituteLength = static_cast<WORD>(substitute.size() * 2);
    buffer.printOffset = static_cast<WORD>(buffer.substituteLength + 2);
    buffer.printLength = static_cast<WORD>(target.size() * 2);
    memcpy(buffer.paths, substitute.c_str(), buffer.substituteLength);
    memcpy(reinterpret_cast<char*>(buffer.paths) + buffer.printOffset, target.c_str(), buffer.printLength);
    buffer.dataLength = static_cast<WORD>(8 + buffer.printOffset + buffer.printLength + 2);
    CreateDirectoryW(link.c_str(), nullptr);
    HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD returned = 0;
    bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, &buffer, buffer.dataLength + 8, nullptr, 0, &returned,
                                nullptr);
    CloseHandle(handle);
    if (!made) RemoveDirectoryW(link.c_str());
    return made;
}

std::string UnixPath(const std::wstring& path) {
    using TGetUnixName = char*(CDECL*)(const wchar_t*);
    auto getUnixName = reinterpret_cast<TGetUnixName>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    char* name = getUnixName ? getUnixName(path.c_str()) : nullptr;
    std::string result = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Starts a program of the host (Wine runs them natively). Its process handle
// does not tell when it ends, so callers wait for its effect.
bool StartHostProgram(const wchar_t* program, const std::string& commandLine) {
    std::wstring command = Utf8ToWide(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool IsLink(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool WaitUntil(bool wanted, const std::wstring& link) {
    for (int tries = 0; tries < 500 && IsLink(link) != wanted; ++tries) Sleep(10);
    return IsLink(link) == wanted;
}

// Wine cannot make junctions; there a symbolic link of the host stands in for
// one (Wine reports it as a reparse point without a tag).
bool MakeHostSymlink(const std::wstring& linkFolder, const std::wstring& linkName, const std::wstring& target) {
    std::string link = UnixPath(linkFolder) + "/" + WideToUtf8(linkName);
    return StartHostProgram(L"Z:\\bin\\ln", "/bin/ln -s \"" + UnixPath(target) + "\" \"" + link + "\"") &&
           WaitUntil(true, linkFolder + L"\\" + linkName);
}

// Wine cannot remove a link either; the host does it at the end of a test.
void RemoveLeftoverLink(const std::wstring& path) {
    if (IsLink(path) && StartHostProgram(L"Z:\\bin\\rm", "/bin/rm \"" + UnixPath(path) + "\"")) WaitUntil(false, path);
}

bool MakeFolderLink(const std::wstring& folder, const std::wstring& name, const std::wstring& target) {
    return MakeJunction(folder + L"\\" + name, target) ||
           (kf::test::RunningUnderWine() && MakeHostSymlink(folder, name, target));
}

std::wstring SecurityText(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, what, nullptr, nullptr, nullptr, nullptr, &descriptor))
        return L"<unreadable>";
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, what, &text, nullptr);
    std::wstring result = text ? text : L"";
    LocalFree(text);
    LocalFree(descriptor);
    return result;
}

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
        targetSecurity = SecurityText(target);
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
        EXPECT_EQ(SecurityText(target), targetSecurity);
        EXPECT_EQ(GetFileAttributesW(target.c_str()), targetAttributes);
    }

    // What is left of the tree: nothing, or under Wine the link alone, which
    // Wine cannot remove.
    void ExpectOnlyLinkLeft(const std::vector<std::wstring>& left) {
        if (kf::test::RunningUnderWine())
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
