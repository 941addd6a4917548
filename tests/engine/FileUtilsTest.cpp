#include "engine/platform/FileUtils.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

using namespace kf;
using kf::test::TempDir;

TEST(FileUtils, ShortAndLongForms) {
    TempDir root;
    std::wstring folder = root / L"A Long Folder Name";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring shortForm = GetShortPath(folder);
    ASSERT_NE(shortForm, folder) << "the folder has a short form";
    EXPECT_EQ(ExpandToLongPath(L"\"" + shortForm + L"\\\""), folder);
    EXPECT_EQ(ExpandToLongPath(L"\"" + folder + L"\\no such\\file\""), folder + L"\\no such\\file");

    std::wstring missing = L"C:\\no such folder\\x";
    EXPECT_EQ(GetShortPath(missing), missing);
    EXPECT_EQ(ExpandToLongPath(L"C:\\"), L"C:");
}

// A test's folder is its own short form, so a path through the short form
// of a folder in it cannot lead into a folder of another test program.
TEST(FileUtils, ATestFolderIsItsOwnShortForm) {
    TempDir root;
    EXPECT_EQ(GetShortPath(root.Path()), root.Path());
}

TEST(FileUtils, ReadFileVersionOfASystemLibrary) {
    TFileVersion version;
    version.versionMS = 77;
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_TRUE(ReadFileVersion(std::wstring(system) + L"\\kernel32.dll", version));
    EXPECT_GT(version.major, 0);
    EXPECT_EQ(version.versionMS, DWORD(version.major) << 16 | version.minor);

    TFileVersion none;
    none.versionMS = 77;
    TempDir root;
    kf::test::WriteBytes(root / L"plain.txt", "x");
    EXPECT_FALSE(ReadFileVersion(root / L"plain.txt", none));
    EXPECT_EQ(none.versionMS, 77u) << "left as it was";
}

TEST(FileUtils, DriveFreeSpace) {
    EXPECT_GT(GetDriveFreeSpace(L"C:\\windows"), 0u);
    EXPECT_EQ(GetDriveFreeSpace(L"relative\\path"), 0u);
}

TEST(FileUtils, VolumeRootOfAPathAndItsFailure) {
    TempDir root;
    EXPECT_EQ(VolumeRoot(root / L"not made yet"), L"C:\\");
    EXPECT_EQ(VolumeRoot(L"C:\\"), L"C:\\");
    EXPECT_EQ(VolumeRoot(L""), L"");
}
