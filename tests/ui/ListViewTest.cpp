#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "tests/ui/StreamHelpers.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/UiError.h"

namespace kf {
namespace {

const std::vector<TListItem> kItems = {{L"readme.txt", {L"4 KB", L"Text"}, {}, 1},
                                       {L"setup.exe", {L"2 MB", L"Program"}, {}, 0}};

void Read(TListView& view, const std::string& data, bool wide) { view.Items().ReadData(test::Bytes(data), wide); }

TEST(ListViewItems, UnicodeAndOlderEightBitDataReadTheSame) {
    for (bool wide : {true, false}) {
        TListView view(nullptr);
        Read(view, test::ListItemData(kItems, wide), wide);
        ASSERT_EQ(view.Items().Count(), 2) << wide;
        const TListItem& second = view.Items().Item(1);
        EXPECT_EQ(second.Caption, L"setup.exe");
        EXPECT_EQ(second.SubItems, (std::vector<std::wstring>{L"2 MB", L"Program"}));
        EXPECT_EQ(second.ImageIndex, 0);
        EXPECT_TRUE(second.SubItemImages.empty());
    }
}

// Damaged data raises and keeps the items that were there.
TEST(ListViewItems, DamagedDataIsRefusedAndLosesNothing) {
    const std::string good = test::ListItemData(kItems);
    auto withInt32 = [&](size_t at, int32_t value) {
        std::string data = good;
        std::memcpy(data.data() + at, &value, 4);
        return data;
    };
    const size_t subItemCount = 8 + 12;
    const struct {
        const char* What;
        std::string Data;
    } cases[] = {
        {"empty", ""},
        {"cut inside an item", good.substr(0, 30)},
        {"size larger than the data", withInt32(0, static_cast<int32_t>(good.size()) + 4)},
        {"negative count", withInt32(4, -1)},
        {"count beyond the data", withInt32(4, 1000000)},
        {"sub-item count beyond the data", withInt32(subItemCount, 0x7FFFFFFF)},
        {"caption longer than the data", [&] {
             std::string data = good;
             data[subItemCount + 8] = static_cast<char>(255);
             return data;
         }()},
        {"a stray byte after the items", [&] {
             std::string data = good + "x";
             auto size = static_cast<int32_t>(data.size());
             std::memcpy(data.data(), &size, 4);
             return data;
         }()},
    };
    for (const auto& c : cases) {
        TListView view(nullptr);
        view.Items().Add({L"kept", {}, {}, -1});
        EXPECT_THROW(Read(view, c.Data, true), EReadError) << c.What;
        ASSERT_EQ(view.Items().Count(), 1) << c.What;
        EXPECT_EQ(view.Items().Item(0).Caption, L"kept") << c.What;
    }
}

// The columns are rebuilt with drawing held off; a view the user cannot see
// must stay hidden when drawing is let on again.
TEST(ListViewColumns, ChangedColumnsReachAHiddenViewAndLeaveItHidden) {
    TForm form(nullptr);
    auto* view = new TListView(&form);
    view->SetParent(&form);
    view->SetViewStyle(TViewStyle::vsReport);
    view->SetVisible(false);
    view->HandleNeeded();
    for (const wchar_t* caption : {L"Name", L"Size"}) static_cast<TListColumn&>(*view->Columns().Add()).Caption = caption;
    view->Columns().Items(0)->SetIndex(1);
    HWND header = reinterpret_cast<HWND>(SendMessageW(view->Handle(), LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
    wchar_t text[16] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 16;
    SendMessageW(view->Handle(), LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    EXPECT_STREQ(text, L"Size");
    EXPECT_FALSE(GetWindowLongW(view->Handle(), GWL_STYLE) & WS_VISIBLE);
}

}  // namespace
}  // namespace kf
