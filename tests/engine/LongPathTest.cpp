#include "engine/core/EngineError.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"

#include "TestFiles.h"
#include "tests/TestTrees.h"

#include <gtest/gtest.h>

using namespace kf;
using kf::test::LinkCount;
using kf::test::TempDir;

namespace {

// A path of well over 300 characters below Root, in levels of 50.
std::wstring DeepPath(const std::wstring& root) {
    std::wstring path = root;
    for (int level = 0; path.size() < 320; ++level) path += L"\\" + std::wstring(48, L'a' + level) + L"x";
    return path;
}

}  // namespace

TEST(LongPath, DeepPathIsCreatedSizedAndDeleted) {
    TempDir root;
    std::wstring deep = DeepPath(root.Path());
    ASSERT_GT(deep.size(), 300u);
    ASSERT_TRUE(ForceDirectoriesLongPath(deep));
    EXPECT_TRUE(CreateDirectoryLongPath(deep)) << "an existing folder counts as created";
    EXPECT_TRUE(IsExistingFolder(ExtendedLengthPath(deep)));

    std::wstring file = ExtendedLengthPath(deep + L"\\payload.bin");
    kf::test::WriteBytes(file, std::string(1234, 'p'));
    EXPECT_EQ(GetFileSize64(deep + L"\\payload.bin"), 1234u);

    std::wstring top = root / std::wstring(48, L'a') + L"x";
    DeleteTree(ExtendedLengthPath(top) + L"\\*.*");
    EXPECT_FALSE(IsExistingFolder(ExtendedLengthPath(top)));
}

TEST(LongPath, ForceDirectoriesEdges) {
    EXPECT_TRUE(ForceDirectoriesLongPath(L"C:\\"));
    EXPECT_TRUE(ForceDirectoriesLongPath(L"C:"));
    try {
        ForceDirectoriesLongPath(L"");
        FAIL() << "an empty path must raise";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), L"Unable to create directory");
        EXPECT_EQ(e.ErrorCode(), 3u);
    }
    TempDir root;
    kf::test::WriteBytes(root / L"file", "x");
    EXPECT_FALSE(ForceDirectoriesLongPath(root / L"file\\below\\deeper"));
}

TEST(LongPath, ShortPathFallsBackToTheLongPath) {
    std::wstring missing = L"C:\\no such folder\\no such file.text";
    wchar_t buffer[MAX_PATH];
    EXPECT_EQ(ShortPathNameWithFallback(missing, buffer, MAX_PATH), missing.size());
    EXPECT_EQ(std::wstring(buffer), missing);
    wchar_t small[8];
    EXPECT_EQ(ShortPathNameWithFallback(missing, small, 8), missing.size() + 1);
}

TEST(LongPath, HardLinkOnOneDriveCopyAcrossDrives) {
    TempDir root;
    std::wstring source = root / L"source.txt";
    std::wstring linked = root / L"linked.txt";
    kf::test::WriteBytes(source, "source");
    kf::test::WriteBytes(linked, "old");

    SetLastError(0);
    EXPECT_FALSE(HardLinkOrCopyFile(source, linked, true));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(kf::test::ReadBytes(linked), "old");

    DeleteFileW(linked.c_str());
    ASSERT_TRUE(HardLinkOrCopyFile(source, linked, false));
    EXPECT_EQ(LinkCount(linked), 2u);

    // The build folder lies on another drive than the temporary folder; the
    // copy goes to a folder of this process's own there, which a run of
    // this program beside it in the same build does not share.
    std::wstring other = kf::trees::ScratchFolder(KF_BUILT_FIXTURES, L"long-path") + L"\\copied.txt";
    ASSERT_NE(towupper(other[0]), towupper(source[0]));
    ASSERT_TRUE(HardLinkOrCopyFile(source, other, true));
    EXPECT_EQ(LinkCount(other), 1u);
    EXPECT_EQ(kf::test::ReadBytes(other), "source");
    EXPECT_FALSE(HardLinkOrCopyFile(source, other, true)) << "the copy honours FailIfExists too";
    DeleteFileW(other.c_str());
}

// The rename of an open file the engine moves payload files with: the file
// under its new name alone, an existing name left alone, a path past the
// classic limit too.
TEST(LongPath, RenameOpenFileKeepsAnExistingName) {
    TempDir root;
    const std::wstring source = root / L"payload.dll", taken = root / L"taken.dll";
    kf::test::WriteBytes(source, "payload");
    kf::test::WriteBytes(taken, "old");
    UniqueHandle file(CreateFileW(source.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    EXPECT_FALSE(RenameOpenFile(file.Get(), taken));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(kf::test::ReadBytes(taken), "old");

    const std::wstring deep = DeepPath(root.Path());
    ASSERT_TRUE(ForceDirectoriesLongPath(deep));
    ASSERT_TRUE(RenameOpenFile(file.Get(), deep + L"\\moved.dll"));
    file.Reset();
    EXPECT_FALSE(IsExistingFile(source));
    EXPECT_EQ(kf::test::ReadBytes(ExtendedLengthPath(deep + L"\\moved.dll")), "payload");
    EXPECT_EQ(LinkCount(ExtendedLengthPath(deep + L"\\moved.dll")), 1u);
    DeleteTree(ExtendedLengthPath(root / std::wstring(48, L'a') + L"x") + L"\\*.*");
}

TEST(LongPath, SizesAndExistence) {
    TempDir root;
    std::wstring big = root / L"big.bin";
    HANDLE file = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = 5LL << 30;  // 5 GiB: the high half of the size matters
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    EXPECT_EQ(GetFileSize64(big), 5ULL << 30);
    EXPECT_EQ(GetFileSize64(root / L"missing.bin"), 0u);

    EXPECT_TRUE(IsExistingFile(big));
    EXPECT_FALSE(IsExistingFolder(big));
    EXPECT_TRUE(IsExistingFolder(root.Path()));
    EXPECT_FALSE(IsExistingFile(root.Path()));
}
