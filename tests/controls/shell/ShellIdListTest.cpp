#include <gtest/gtest.h>

#include <climits>

#include "controls/ShellItemIds.h"
#include "controls/ShellTexts.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "tests/engine/TestFiles.h"

using namespace kf;
using namespace kf::test;

namespace {

// An ID list of items with the given payload bytes.
std::vector<uint8_t> Items(std::initializer_list<std::vector<uint8_t>> items) {
    std::vector<uint8_t> bytes;
    for (const auto& item : items) {
        bytes.push_back(static_cast<uint8_t>(item.size() + 2));
        bytes.push_back(0);
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

std::vector<uint8_t> Bytes(const TIdList& list) {
    auto bytes = IdListBytes(list.get());
    return {bytes.begin(), bytes.end()};
}

}  // namespace

TEST(ShellIdLists, StoredBytesGiveAWholeListOrNone) {
    const std::vector<uint8_t> three = Items({{1}, {2, 2}, {3, 3, 3}});
    std::vector<uint8_t> overlong = three, tiny = three;
    overlong[0] = 0xFF;
    tiny[0] = 1;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool whole;
    } cases[] = {
        {"three items", three, true},
        {"trailing bytes after the end mark", [&] { auto b = three; b.push_back(9); return b; }(), true},
        {"the desktop", {0, 0}, true},
        {"no bytes", {}, false},
        {"end mark cut", {three.begin(), three.end() - 1}, false},
        {"item past the end", overlong, false},
        {"item smaller than its size field", tiny, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIdList list = IdListFromBytes(c.bytes);
        ASSERT_EQ(list != nullptr, c.whole);
        if (list) {
            EXPECT_EQ(Bytes(list), std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + IdListSize(list.get())));
        }
    }
}

TEST(ShellIdLists, ArithmeticOnItems) {
    TIdList list = IdListFromBytes(Items({{1}, {2, 2}, {3, 3, 3}}));
    EXPECT_EQ(IdListSize(nullptr), 0u);
    EXPECT_EQ(IdListSize(CopyIdList(nullptr).get()), 2u);
    EXPECT_EQ(Bytes(CopyIdList(list.get())), Bytes(list));
    EXPECT_EQ(Bytes(AppendIdList(list.get(), nullptr)), Bytes(list));
    EXPECT_EQ(Bytes(AppendIdList(IdListFromBytes(Items({{1}})).get(), IdListFromBytes(Items({{2, 2}, {3, 3, 3}})).get())),
              Bytes(list));

    TPTIdListArray items(list.get());
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(Bytes(items.Item(1)), Items({{2, 2}}));
    EXPECT_EQ(items.Item(3), nullptr);
    EXPECT_EQ(items.Item(-1), nullptr);
    EXPECT_EQ(Bytes(items.GetAncestor(1)), Items({{1}, {2, 2}}));
    EXPECT_EQ(Bytes(items.GetAncestor(3)), Items({}));
    EXPECT_EQ(items.GetAncestor(4), nullptr);
    EXPECT_EQ(Bytes(TPTIdListArray(CopyIdList(nullptr).get()).Item(0)), Items({}));
    EXPECT_EQ(TPTIdListArray(nullptr).GetAncestor(0), nullptr);
}

TEST(ShellIdLists, ComparisonsPathsAndSpecialFolders) {
    TempDir folder;
    TIdList place, same, desktop = CopyIdList(nullptr);
    ASSERT_HRESULT_SUCCEEDED(PathToIdList(folder.Path(), place));
    ASSERT_HRESULT_SUCCEEDED(PathToIdList(folder.Path(), same));
    EXPECT_EQ(CompareIdLists(nullptr, desktop.get()), -1);
    EXPECT_EQ(CompareIdLists(desktop.get(), CopyIdList(nullptr).get()), 0);
    EXPECT_EQ(CompareIdLists(nullptr, nullptr), 0);
    EXPECT_EQ(CompareIdLists(place.get(), same.get()), 0);
    EXPECT_NE(CompareIdLists(place.get(), desktop.get()), 0);
    EXPECT_TRUE(SameText(IdListToPath(place.get()), folder.Path()));
    EXPECT_TRUE(SameText(GetIdListDisplayName(place.get()), ExtractFileName(folder.Path())));

    ComPtr<IShellFolder> parentFolder;
    TIdList parent, last;
    ASSERT_HRESULT_SUCCEEDED(GetParentFolder(place.get(), parentFolder, parent, last));
    EXPECT_EQ(Bytes(AppendIdList(parent.get(), last.get())), Bytes(place));
    EXPECT_TRUE(SameText(GetDisplayName(parentFolder.Get(), last.get(), TDisplayNameKind::ForParsing), folder.Path()));

    EXPECT_EQ(SpecialFolderCsidl(10), CSIDL_SENDTO);
    EXPECT_EQ(SpecialFolderCsidl(17), CSIDL_DRIVES);
    EXPECT_EQ(SpecialFolderCsidl(55), 62);
    EXPECT_EQ(SpecialFolderCsidl(56), -1);
    EXPECT_EQ(FindSpecialFolder(GetSpecialFolderIdList(nullptr, 17).get()), 17);
    EXPECT_EQ(FindSpecialFolder(place.get()), 0);
    EXPECT_NE(GetSysImageList(false), nullptr);
}

TEST(ShellUnicode, Utf7Captions) {
    EXPECT_EQ(Utf7ToWide(L"A+ImIDkQ."), L"A\u2262\u0391.");
    EXPECT_EQ(Utf7ToWide(L"1 +- 1"), L"1 + 1");
    EXPECT_EQ(Utf7ToWide(L"Size"), L"Size");
}
