#include <gtest/gtest.h>

#include "html/ViewerHistory.h"

using namespace kf;

namespace {

THistoryEntry Entry(const std::wstring& file, int offset = 0) { return {file, L"", {-1, offset}, HTMLType}; }

std::vector<std::wstring> Files(const TViewerHistory& history) {
    std::vector<std::wstring> files;
    for (const THistoryEntry& entry : history.Entries()) files.push_back(entry.File);
    return files;
}

}  // namespace

TEST(ViewerHistory, FileKindsByExtension) {
    const std::pair<const wchar_t*, THtmlDocType> cases[] = {
        {L"a.HTM", HTMLType}, {L"a.css", HTMLType},  {L"a.xht", HTMLType}, {L"a.php", HTMLType},
        {L"a.txt", TextType}, {L"a.JPeG", ImgType},  {L"a.bmp", ImgType},  {L"setup.exe", OtherType},
        {L"a", OtherType},    {L"a.htm.exe", OtherType},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(GetFileKind(name), kind) << testing::PrintToString(name);
}

// Going somewhere new from an older entry drops the entries in front of it;
// a push that moved nothing records nothing.
TEST(ViewerHistory, PushesRecordWhereTheUserWasAndDropTheForwardEntries) {
    TViewerHistory history;
    EXPECT_FALSE(history.Push(Entry(L""), Entry(L"a")));  // keeps nothing by default
    history.SetMaxCount(5);
    EXPECT_TRUE(history.Push(Entry(L""), Entry(L"a")));
    EXPECT_TRUE(history.Push(Entry(L"a", 40), Entry(L"b")));
    EXPECT_TRUE(history.Push(Entry(L"b"), Entry(L"c")));
    EXPECT_EQ(Files(history), (std::vector<std::wstring>{L"c", L"b", L"a"}));
    EXPECT_EQ(history.Entries()[2].Mark.Offset, 40);
    EXPECT_FALSE(history.Push(Entry(L"c"), Entry(L"c")));
    ASSERT_TRUE(history.MoveTo(2));
    EXPECT_TRUE(history.Push(Entry(L"a", 7), Entry(L"d")));
    EXPECT_EQ(Files(history), (std::vector<std::wstring>{L"d", L"a"}));
    EXPECT_EQ(history.Entries()[1].Mark.Offset, 7);
    EXPECT_EQ(history.Index(), 0);
    EXPECT_FALSE(history.MoveTo(2));
}

TEST(ViewerHistory, TheMaximumTrimsAndALowerOneClears) {
    TViewerHistory history;
    history.SetMaxCount(3);
    std::wstring previous;
    for (int i = 0; i < 10; ++i) {
        const std::wstring file = L"f" + std::to_wstring(i);
        history.Push(Entry(previous), Entry(file));
        previous = file;
    }
    EXPECT_EQ(Files(history), (std::vector<std::wstring>{L"f9", L"f8", L"f7"}));
    history.SetMaxCount(-1);
    EXPECT_EQ(history.MaxCount(), 3);
    history.SetMaxCount(5);
    EXPECT_EQ(history.Entries().size(), 3u);
    history.SetMaxCount(2);
    EXPECT_TRUE(history.Entries().empty());
}

TEST(ViewerHistory, VisitedTargetsNewestFirstWithoutRegardToCase) {
    TVisitedLinks visited;
    EXPECT_EQ(visited.MaxCount(), 50);
    EXPECT_TRUE(visited.Remember(L"C:\\a.htm"));
    EXPECT_TRUE(visited.Remember(L"C:\\b.htm"));
    EXPECT_FALSE(visited.Remember(L"c:\\B.HTM"));  // already the newest
    EXPECT_FALSE(visited.Remember(L"c:\\A.htm"));  // moves to the front
    EXPECT_EQ(visited.Targets(), (std::vector<std::wstring>{L"c:\\A.htm", L"C:\\b.htm"}));
    EXPECT_TRUE(visited.Contains(L"C:\\B.htm"));
    visited.SetMaxCount(1);
    EXPECT_EQ(visited.Targets(), std::vector<std::wstring>{L"c:\\A.htm"});
    visited.SetMaxCount(-4);
    EXPECT_TRUE(visited.Targets().empty());
    EXPECT_FALSE(visited.Remember(L"C:\\a.htm"));
    EXPECT_TRUE(visited.Targets().empty());
}
