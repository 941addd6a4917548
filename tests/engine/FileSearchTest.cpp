#include "engine/platform/FileSearch.h"

#include "TestFiles.h"
#include "TestLinks.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kf;
using kf::test::TempDir;

namespace {

// x\a.txt, x\sub\b.txt, x\sub\deep\c.txt, x\hid (hidden)\h.txt, x\skip.log
class FileSearchTree : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* folder : {L"sub", L"sub\\deep", L"hid"}) CreateDirectoryW((root / folder).c_str(), nullptr);
        SetFileAttributesW((root / L"hid").c_str(), FILE_ATTRIBUTE_HIDDEN);
        for (const wchar_t* file : {L"a.txt", L"sub\\b.txt", L"sub\\deep\\c.txt", L"hid\\h.txt", L"skip.log"})
            kf::test::WriteBytes(root / file, "x");
        SetFileAttributesW((root / L"a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
    std::vector<std::wstring> Paths(std::initializer_list<const wchar_t*> relative) {
        std::vector<std::wstring> paths;
        for (const wchar_t* r : relative) paths.push_back(root / r);
        return paths;
    }
    TempDir root;
};

}  // namespace

TEST_F(FileSearchTree, DeeperMatchesComeFirst) {
    EXPECT_EQ(FindFilesByMask(root / L"*.txt", true), Paths({L"sub\\deep\\c.txt", L"sub\\b.txt", L"a.txt"}));
    EXPECT_EQ(FindFilesByMask(root / L"*.txt", false), Paths({L"a.txt"})) << "hidden files are found";
    EXPECT_TRUE(FindFilesByMask(root / L"*.none", true).empty());
    // A pattern of every name lists each folder once, in the same order.
    for (const wchar_t* every : {L"*", L"*.*"}) {
        std::vector<std::wstring> found = FindFilesByMask(root / every, true);
        ASSERT_EQ(found.size(), 4u) << every;
        std::sort(found.begin() + 2, found.end());
        EXPECT_EQ(found, Paths({L"sub\\deep\\c.txt", L"sub\\b.txt", L"a.txt", L"skip.log"})) << every;
    }
}

TEST_F(FileSearchTree, TheWideSearchEntersHiddenFoldersAtTheFirstLevel) {
    auto found = FindFilesByMaskW(root / L"*.txt", true);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, Paths({L"a.txt", L"hid\\h.txt", L"sub\\b.txt", L"sub\\deep\\c.txt"}));
    EXPECT_EQ(ListSubfolders(root.Path()), Paths({L"sub"}));
}

TEST_F(FileSearchTree, ShortNamesKeepTheFolderAsWritten) {
    kf::test::WriteBytes(root / L"sub\\a long file name.text", "x");
    auto found = ListFilesWithShortNames(root / L"sub\\*.text", false);
    ASSERT_EQ(found.size(), 1u);
    std::wstring name = found[0].substr(found[0].rfind(L'\\') + 1);
    EXPECT_EQ(found[0], root / L"sub\\" + name);
    EXPECT_LE(name.size(), 12u) << "an 8.3 name: " << name;
}

// A link back to the top would loop, one to elsewhere would leave the tree:
// no search enters one. Listed as a folder, it is only named.
TEST_F(FileSearchTree, NoSearchEntersALink) {
    ASSERT_TRUE(kf::test::MakeFolderLink(root / L"sub", L"loop", root.Path())) << "cannot make a link to test with";
    auto found = CollectFilesByMask(root / L"*.txt", true, true);
    auto every = CollectFilesByMask(root / L"*", true, true);
    kf::test::RemoveLeftoverLink(root / L"sub\\loop");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, Paths({L"a.txt", L"hid", L"hid\\h.txt", L"sub", L"sub\\b.txt", L"sub\\deep", L"sub\\deep\\c.txt",
                            L"sub\\loop"}));
    std::sort(every.begin(), every.end());
    EXPECT_EQ(every, Paths({L"a.txt", L"hid", L"hid\\h.txt", L"skip.log", L"sub", L"sub\\b.txt", L"sub\\deep",
                            L"sub\\deep\\c.txt", L"sub\\loop"}));
}

TEST_F(FileSearchTree, AStoppedSearchKeepsWhatItFound) {
    struct TStopAtSecondFile : IFileSearchWatch {
        int Folders = 0;
        std::vector<std::wstring> Files;
        void FolderEntered() override { ++Folders; }
        void FileFound(const std::wstring& path) override { Files.push_back(path); }
        bool Stopped() const override { return Files.size() >= 2; }
    } watch;
    for (const wchar_t* mask : {L"*.txt", L"*"}) {
        watch = {};
        auto found = SearchByMask(root / mask, {.Recursive = true, .Watch = &watch});
        ASSERT_EQ(found.size(), 2u) << mask;
        EXPECT_EQ(found[0].Path, watch.Files[0]);
        EXPECT_EQ(found[1].Path, watch.Files[1]);
        EXPECT_GE(watch.Folders, 2);
    }
}
