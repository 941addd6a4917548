#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "EditedPage.h"
#include "WhenShown.h"
#include "designer/ComponentGrid.h"
#include "designer/MenuEditor.h"
#include "ui/Menus.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

// An item's captions and its sub-items', as "caption(sub,sub)".
std::wstring Outline(const TMenuItem& item) {
    std::wstring text;
    for (int i = 0; i < item.Count(); ++i) {
        if (i > 0) text += L",";
        text += item.Items(i)->Caption();
        if (item.Items(i)->Count() > 0) text += L"(" + Outline(*item.Items(i)) + L")";
    }
    return text;
}

std::wstring Texts(const std::vector<std::unique_ptr<TTreeNode>>& nodes) {
    std::wstring text;
    for (const auto& node : nodes) text += (text.empty() ? L"" : L",") + node->Text;
    return text;
}

class MenuEditing : public EditedPage {
protected:
    void SetUp() override {
        EditedPage::SetUp();
        inspector->SetInstance(&menu());
    }
    TPopupMenu& menu() { return Part<TPopupMenu>(page, L"Menu"); }
    void Edit(const std::function<void(HWND, TfrmMenuEditor&)>& action) {
        WhenShown editor(L"Menu Editor", [&](HWND form) {
            action(form, dynamic_cast<TfrmMenuEditor&>(*TWinControl::FindControl(form)));
        });
        DoubleClick(L"Items");
        ASSERT_TRUE(editor.Ran());
    }
    static void Type(TComponentInspector& items, const wchar_t* row, const wchar_t* text) {
        for (int i = 0; i < items.ItemCount(); ++i)
            if (items.Properties(i)->Name() == row) SendMessageW(items.Handle(), LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(items.Editor().Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(items.Editor().Handle(), WM_KEYDOWN, VK_RETURN, 0);
    }
};

}  // namespace

TEST_F(MenuEditing, NewItemsAreNumberedRenamedAndWrittenBackOnOK) {
    Edit([&](HWND form, TfrmMenuEditor& editor) {
        TTreeView& tree = editor.Tree();
        EXPECT_EQ(Texts(tree.Items().Roots()), L"&File");
        EXPECT_EQ(tree.Items().Roots()[0]->Children[0]->Text, L"E&xit");
        for (int i = 0; i < 3; ++i) Press(form, L"btnNewItem");
        EXPECT_EQ(Texts(tree.Items().Roots()), L"&File,NewItem1,NewItem2,NewItem3");
        tree.SetSelected(tree.Items().Roots()[2].get());
        Press(form, L"btnDeleteItem");
        tree.SetSelected(tree.Items().Roots()[0].get());
        Press(form, L"btnNewItem");  // the freed number again
        EXPECT_EQ(Texts(tree.Items().Roots()), L"&File,NewItem1,NewItem3,NewItem2");

        // A typed caption renames the node at once.
        Type(editor.Inspector(), L"Caption", L"&Help");
        EXPECT_EQ(tree.Selected()->Text, L"&Help");

        // The Events tab, clicked, shows the item's events.
        HWND tabs = Child(form, L"tbcInspector");
        RECT events{};
        SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&events));
        LPARAM at = MAKELPARAM((events.left + events.right) / 2, (events.top + events.bottom) / 2);
        SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(tabs, WM_LBUTTONUP, 0, at);
        EXPECT_EQ(editor.Inspector().Mode(), TCompInspMode::imEvents);
        ASSERT_GT(editor.Inspector().ItemCount(), 0);
        EXPECT_EQ(editor.Inspector().Properties(0)->Name(), L"OnClick");
        Pump();
        SaveWindowScreenshot(form, Shot(L"editors-menu.png"));
        Press(form, L"btnOK");
    });
    EXPECT_EQ(Outline(menu().Items()), L"&File(E&xit),NewItem1,NewItem3,&Help");
    EXPECT_EQ(menu().Items().Items(0)->Items(0)->ShortCut, 32883);
    EXPECT_EQ(menu().Items().Items(0)->Items(0)->Name(), L"Exit1");
    EXPECT_EQ(menu().Items().Items(3)->Name(), L"NewItem2");

    auto copy = SavedAndRead();
    EXPECT_EQ(Outline(Part<TPopupMenu>(*copy, L"Menu").Items()), L"&File(E&xit),NewItem1,NewItem3,&Help");
}

TEST_F(MenuEditing, CancelLeavesTheMenuAsItWas) {
    TMenuItem* file = menu().Items().Items(0);
    Edit([&](HWND form, TfrmMenuEditor& editor) {
        editor.Tree().SetSelected(editor.Tree().Items().Roots()[0].get());
        Press(form, L"btnNewSubitem");
        Press(form, L"btnDeleteItem");
        Press(form, L"btnDeleteItem");
        EXPECT_TRUE(editor.Tree().Items().Roots().empty() || editor.Tree().Items().Roots()[0]->Text != L"&File");
        Press(form, L"btnCancel");
    });
    EXPECT_EQ(Outline(menu().Items()), L"&File(E&xit)");
    EXPECT_EQ(menu().Items().Items(0), file);
}
