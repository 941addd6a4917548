#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include "EditedPage.h"
#include "WhenShown.h"
#include "designer/CollectionEditor.h"
#include "designer/ComponentGrid.h"
#include "ui/ListControls.h"
#include "ui/ListView.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

std::wstring Captions(TCollection& columns) {
    std::wstring text;
    for (int i = 0; i < columns.Count(); ++i) {
        auto& column = static_cast<TListColumn&>(*columns.Items(i));
        text += (i ? L"," : L"") + column.Caption;
    }
    return text;
}

std::vector<int> Chosen(HWND list) {
    std::vector<int> chosen;
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) chosen.push_back(i);
    return chosen;
}

void Choose(HWND list, std::initializer_list<int> entries) {
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    for (int i : entries) SendMessageW(list, LB_SETSEL, TRUE, i);
}

LPARAM Middle(HWND list, int entry) {
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(&r));
    return MAKELPARAM(r.left + 10, (r.top + r.bottom) / 2);
}

void ClickEntry(HWND list, int entry) {
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, Middle(list, entry));
    SendMessageW(list, WM_LBUTTONUP, 0, Middle(list, entry));
}

// A press on one entry, the pointer leaving the drag rectangle for another
// and the button let go there.
// Counts the columns a list view window is given while it is watched.
class ColumnInserts {
public:
    explicit ColumnInserts(HWND listView) : listView_(listView) { SetWindowSubclass(listView, &Count, 1, 0); }
    ~ColumnInserts() { RemoveWindowSubclass(listView_, &Count, 1); }
    ColumnInserts(const ColumnInserts&) = delete;
    ColumnInserts& operator=(const ColumnInserts&) = delete;
    static inline int inserted = 0;

private:
    static LRESULT CALLBACK Count(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
        if (m == LVM_INSERTCOLUMNW) ++inserted;
        return DefSubclassProc(w, m, wp, lp);
    }
    HWND listView_;
};

void DragEntry(HWND list, int from, int to) {
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, Middle(list, from));
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, Middle(list, to));
    SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, Middle(list, to));
    SendMessageW(list, WM_LBUTTONUP, 0, Middle(list, to));
}

class CollectionEditing : public EditedPage {
protected:
    void SetUp() override {
        EditedPage::SetUp();
        for (const wchar_t* caption : {L"C2", L"C3", L"C4", L"C5", L"C6", L"C7"})
            static_cast<TListColumn&>(*columns().Add()).Caption = caption;
        Click(Control(L"Files"));
    }
    TCollection& columns() { return dynamic_cast<TListView&>(Control(L"Files")).Columns(); }
    void Edit(const std::function<void(HWND, HWND, TfrmCollectionEditor&)>& action) {
        WhenShown editor(L"Collection Editor", [&](HWND form) {
            action(form, Child(form, L"lsbItems"), dynamic_cast<TfrmCollectionEditor&>(*TWinControl::FindControl(form)));
        });
        DoubleClick(L"Columns");
        ASSERT_TRUE(editor.Ran());
    }
    static std::wstring Entry(HWND list, int index) {
        wchar_t text[64] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
};

}  // namespace

TEST_F(CollectionEditing, SelectionsMoveAsBlocksAndTheItemsFollowAtOnce) {
    Edit([&](HWND form, HWND list, TfrmCollectionEditor& editor) {
        EXPECT_EQ(Entry(list, 0), L"0 - Name");
        EXPECT_EQ(Chosen(list), std::vector<int>{0});
        EXPECT_EQ(editor.Inspector().Instance(), columns().Items(0));

        Choose(list, {2, 5});
        {
            // The list view rebuilds its columns once for the whole move.
            ColumnInserts watch(Control(L"Files").Handle());
            ColumnInserts::inserted = 0;
            Press(form, L"btnUp");
            EXPECT_EQ(ColumnInserts::inserted, columns().Count());
        }
        EXPECT_EQ(Captions(columns()), L"Name,C2,C5,Size,C3,C4,C6,C7");
        EXPECT_EQ(Chosen(list), (std::vector<int>{1, 2}));
        for (int i = 0; i < columns().Count(); ++i) EXPECT_EQ(columns().Items(i)->Index(), i);
        EXPECT_EQ(Entry(list, 2), L"2 - C5");

        Choose(list, {7});
        Press(form, L"btnDown");
        EXPECT_EQ(Captions(columns()), L"Name,C2,C5,Size,C3,C4,C6,C7");

        // The chosen entry dragged below the press ends at the drop.
        Choose(list, {0});
        DragEntry(list, 0, 4);
        EXPECT_EQ(Captions(columns()), L"C2,C5,Size,C3,Name,C4,C6,C7");
        EXPECT_EQ(Chosen(list), std::vector<int>{4});
        // Dropped on a chosen entry: nothing.
        DragEntry(list, 4, 4);
        EXPECT_EQ(Captions(columns()), L"C2,C5,Size,C3,Name,C4,C6,C7");

        // A clicked entry is inspected; a typed caption renames its entry.
        ClickEntry(list, 1);
        EXPECT_EQ(editor.Inspector().Instance(), columns().Items(1));
        TComponentInspector& items = editor.Inspector();
        for (int i = 0; i < items.ItemCount(); ++i)
            if (items.Properties(i)->Name() == L"Caption") SendMessageW(items.Handle(), LB_SETCURSEL, i, 0);
        SendMessageW(items.Editor().Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Date"));
        SendMessageW(items.Editor().Handle(), WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(Entry(list, 1), L"1 - Date");

        // The splitter, dragged, widens the list; the list keeps its least width.
        HWND splitter = Child(form, L"splMain");
        SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 50));
        SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(42, 50));
        SendMessageW(splitter, WM_LBUTTONUP, 0, MAKELPARAM(2, 50));  // where the moved splitter has the pointer
        EXPECT_EQ(editor.ItemList().Width(), 221);
        SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 50));
        SendMessageW(splitter, WM_LBUTTONUP, 0, MAKELPARAM(-400, 50));
        EXPECT_EQ(editor.ItemList().Width(), 30);
        SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 50));
        SendMessageW(splitter, WM_LBUTTONUP, 0, MAKELPARAM(192, 50));
        Pump();
        SaveWindowScreenshot(form, Shot(L"editors-collection.png"));
        Press(form, L"btnClose");
    });
    auto copy = SavedAndRead();
    EXPECT_EQ(Captions(Part<TListView>(*copy, L"Files").Columns()), L"C2,Date,Size,C3,Name,C4,C6,C7");
}

TEST_F(CollectionEditing, DeletingFocusesTheNextEntryAndEmptiesTheInspectorAtTheEnd) {
    Edit([&](HWND form, HWND list, TfrmCollectionEditor& editor) {
        ClickEntry(list, 7);
        Press(form, L"btnDelete");
        EXPECT_EQ(columns().Count(), 7);
        EXPECT_EQ(Chosen(list), std::vector<int>{6});
        EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 6);

        SendMessageW(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 6));
        Press(form, L"btnDelete");
        EXPECT_EQ(columns().Count(), 0);
        EXPECT_EQ(editor.Inspector().InstanceCount(), 0);
        EXPECT_FALSE(IsWindowEnabled(Child(form, L"btnDelete")));
        Press(form, L"btnAdd");
        EXPECT_EQ(Entry(list, 0), L"0 - TListColumn");
        EXPECT_EQ(editor.Inspector().Instance(), columns().Items(0));
        EXPECT_TRUE(IsWindowEnabled(Child(form, L"btnDelete")));
        Press(form, L"btnClose");
    });
    EXPECT_EQ(columns().Count(), 1);
}
