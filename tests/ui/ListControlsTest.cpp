#include <gtest/gtest.h>

#include <vector>

#include "ui/Form.h"
#include "ui/ListControls.h"

using namespace kf;

namespace {

// Records the item data of the deletions it is told of.
class RecordingCombo : public TComboBox {
public:
    using TComboBox::TComboBox;
    TListBoxStrings& Entries() { return items_; }
    TObject* WindowObject(int index) {
        return reinterpret_cast<TObject*>(SendMessageW(Handle(), CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    std::vector<TObject*> deleted;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == CN_BASE + WM_DELETEITEM) {
            if (ULONG_PTR data = reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->itemData)
                deleted.push_back(reinterpret_cast<TObject*>(data));
            return TRUE;
        }
        return TComboBox::WndProc(message, wParam, lParam);
    }
};

}  // namespace

// An item keeps its object, in the list and in the window, when its text
// changes, when the box sorts and when the window is made again; the object
// is reported deleted only when its item goes.
TEST(ComboBoxItems, ObjectsStayWithTheirItemsUntilTheItemsGo) {
    TForm form(nullptr);
    auto* combo = new RecordingCombo(&form);
    combo->SetParent(&form);
    form.HandleNeeded();
    TObject zeta, alpha;
    TListBoxStrings& items = combo->Entries();
    items.AddObject(L"zeta", &zeta);
    items.AddObject(L"alpha", &alpha);
    items.Put(0, L"omega");
    EXPECT_EQ(items.Objects(0), &zeta);
    EXPECT_EQ(combo->WindowObject(0), &zeta);

    combo->SetSorted(true);
    combo->RecreateWnd();
    EXPECT_EQ(items.Get(0), L"alpha");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(combo->WindowObject(i), items.Objects(i));
    EXPECT_EQ(items.Objects(1), &zeta);
    EXPECT_TRUE(combo->deleted.empty());

    items.Delete(0);
    EXPECT_EQ(combo->deleted, std::vector<TObject*>{&alpha});
}

// A shown list box filled between BeginUpdate and EndUpdate takes its lines
// without drawing and sets its scroll bar once, at the end; a hidden one
// stays hidden.
TEST(ListBoxItems, AnUpdateDrawsOnceAtItsEndAndLeavesAHiddenBoxHidden) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* list = new TListBox(&form);
    list->SetParent(&form);
    form.Show();
    auto scrollRange = [&] {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE;
        GetScrollInfo(list->Handle(), SB_VERT, &info);
        return info.nMax;
    };
    list->Items().BeginUpdate();
    for (int i = 0; i < 40; ++i) list->Items().Add(L"line");
    EXPECT_EQ(scrollRange(), 0);
    list->Items().EndUpdate();
    EXPECT_EQ(scrollRange(), 39);
    EXPECT_TRUE(IsWindowVisible(list->Handle()));

    list->SetVisible(false);
    list->Items().BeginUpdate();
    list->Items().Clear();
    list->Items().EndUpdate();
    EXPECT_FALSE(IsWindowVisible(list->Handle()));
}
