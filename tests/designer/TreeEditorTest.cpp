#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "EditedPage.h"
#include "WhenShown.h"
#include "designer/ComponentGrid.h"
#include "designer/TreeEditor.h"
#include "ui/Screenshot.h"
#include "ui/TreeView.h"

using namespace kf;
using namespace kf::test;

namespace {

// A node's texts and its children's, as "text(child,child)".
std::wstring Outline(const std::vector<std::unique_ptr<TTreeNode>>& nodes) {
    std::wstring text;
    for (const auto& node : nodes) {
        if (!text.empty()) text += L",";
        text += node->Text;
        if (!node->Children.empty()) text += L"(" + Outline(node->Children) + L")";
    }
    return text;
}

TTreeNode* Find(const std::vector<std::unique_ptr<TTreeNode>>& nodes, const std::wstring& text) {
    for (const auto& node : nodes) {
        if (node->Text == text) return node.get();
        if (TTreeNode* found = Find(node->Children, text)) return found;
    }
    return nullptr;
}

enum class Third { Top, Middle, Bottom, LeftOfText };

// A point of the node's row in the tree's client area.
POINT At(HWND tree, const TTreeNode& node, Third where) {
    RECT r{};
    TreeView_GetItemRect(tree, node.Item, &r, TRUE);
    int x = where == Third::LeftOfText ? r.left - 8 : r.left + 4;
    int y = where == Third::Top ? r.top + 1 : where == Third::Bottom ? r.bottom - 2 : (r.top + r.bottom) / 2;
    return {x, y};
}

LPARAM Point(POINT p) { return MAKELPARAM(p.x, p.y); }

// A drag as the mouse makes it: the button goes down on the node and the
// pointer leaves the drag rectangle (posted first, so that the tree's own
// drag detection finds it), then moves over each hover point and is let go
// at the last.
void Drag(HWND tree, const TTreeNode& node, std::initializer_list<POINT> path) {
    POINT from = At(tree, node, Third::Middle);
    PostMessageW(tree, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 30, from.y + 30));
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, Point(from));
    for (POINT p : path) SendMessageW(tree, WM_MOUSEMOVE, MK_LBUTTON, Point(p));
    SendMessageW(tree, WM_LBUTTONUP, 0, Point(*(path.end() - 1)));
}

class TreeEditing : public EditedPage {
protected:
    void SetUp() override {
        EditedPage::SetUp();
        TTreeNodes& nodes = tree().Items();
        nodes.AddChild(&nodes.AddChild(nullptr, L"Docs"), L"Guide");
        nodes.AddChild(nullptr, L"Tools");
        Click(tree());
    }
    TTreeView& tree() { return dynamic_cast<TTreeView&>(Control(L"Tree")); }
    static TfrmTreeEditor& Editor(HWND form) { return dynamic_cast<TfrmTreeEditor&>(*TWinControl::FindControl(form)); }
    void Edit(const std::function<void(HWND, TfrmTreeEditor&)>& action) {
        WhenShown editor(L"Tree View Editor", [&](HWND form) { action(form, Editor(form)); });
        DoubleClick(L"Items");
        ASSERT_TRUE(editor.Ran());
    }
};

}  // namespace

TEST_F(TreeEditing, NodesAreAddedRenamedAndDraggedAboveOntoAndBelowOthers) {
    Edit([&](HWND form, TfrmTreeEditor& editor) {
        TTreeView& items = editor.Tree();
        HWND handle = items.Handle();
        auto node = [&](const wchar_t* text) { return Find(items.Items().Roots(), text); };
        EXPECT_EQ(editor.Node().Text, L"Docs");  // the first node, before any is selected

        items.SetSelected(node(L"Tools"));
        Press(form, L"btnNewItem");     // after Tools
        Press(form, L"btnNewSubitem");  // under the new one
        EXPECT_EQ(Outline(items.Items().Roots()), L"Docs(Guide),Tools,NewItem(NewItem)");
        TComponentInspector& inspector = editor.Inspector();
        for (int i = 0; i < inspector.ItemCount(); ++i)
            if (inspector.Properties(i)->Name() == L"Text")
                SendMessageW(inspector.Handle(), LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(inspector.Editor().Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Readme"));
        SendMessageW(inspector.Editor().Handle(), WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(Outline(items.Items().Roots()), L"Docs(Guide),Tools,NewItem(Readme)");

        // Onto the middle third: the target's last child.
        Drag(handle, *node(L"Readme"), {At(handle, *node(L"Docs"), Third::Middle)});
        EXPECT_EQ(Outline(items.Items().Roots()), L"Docs(Guide,Readme),Tools,NewItem");
        EXPECT_EQ(items.Selected(), node(L"Readme"));
        // Above the top third.
        Drag(handle, *node(L"NewItem"), {At(handle, *node(L"Docs"), Third::Top)});
        EXPECT_EQ(Outline(items.Items().Roots()), L"NewItem,Docs(Guide,Readme),Tools");
        // Onto itself, and into its own subtree: nothing.
        Drag(handle, *node(L"Docs"), {At(handle, *node(L"Docs"), Third::Middle)});
        Drag(handle, *node(L"Docs"), {At(handle, *node(L"Guide"), Third::Bottom)});
        EXPECT_EQ(Outline(items.Items().Roots()), L"NewItem,Docs(Guide,Readme),Tools");

        // Hovering left of a collapsed node's text opens it; the lower third
        // of the last node of a level makes the dragged node that level's last.
        TreeView_Expand(handle, node(L"Docs")->Item, TVE_COLLAPSE);
        TTreeNode& tools = *node(L"Tools");
        POINT from = At(handle, tools, Third::Middle);
        PostMessageW(handle, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 30, from.y + 30));
        SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, Point(from));
        SendMessageW(handle, WM_MOUSEMOVE, MK_LBUTTON, Point(At(handle, *node(L"Docs"), Third::LeftOfText)));
        EXPECT_TRUE(TreeView_GetItemState(handle, node(L"Docs")->Item, TVIS_EXPANDED) & TVIS_EXPANDED);
        POINT below = At(handle, *node(L"Readme"), Third::Bottom);
        SendMessageW(handle, WM_MOUSEMOVE, MK_LBUTTON, Point(below));
        EXPECT_EQ(editor.DropPosition(), TDropPosition::dpBelow);
        // Painted without handling input: a move of the real pointer, or
        // another program taking the capture, would end the drag elsewhere.
        RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SaveWindowScreenshot(form, Shot(L"editors-tree-drag.png"));
        SendMessageW(handle, WM_LBUTTONUP, 0, Point(below));
        EXPECT_EQ(Outline(items.Items().Roots()), L"NewItem,Docs(Guide,Readme,Tools)");
        Press(form, L"btnOK");
    });
    EXPECT_EQ(Outline(tree().Items().Roots()), L"NewItem,Docs(Guide,Readme,Tools)");

    auto copy = SavedAndRead();
    EXPECT_EQ(Outline(Part<TTreeView>(*copy, L"Tree").Items().Roots()), L"NewItem,Docs(Guide,Readme,Tools)");
}

TEST_F(TreeEditing, CancelLeavesTheNodesAsTheyWere) {
    Edit([&](HWND form, TfrmTreeEditor& editor) {
        TTreeView& items = editor.Tree();
        items.SetSelected(Find(items.Items().Roots(), L"Guide"));
        Press(form, L"btnDeleteItem");
        Press(form, L"btnNewItem");  // a top node, whichever took the selection
        Drag(items.Handle(), *Find(items.Items().Roots(), L"NewItem"),
             {At(items.Handle(), *Find(items.Items().Roots(), L"Docs"), Third::Top)});
        EXPECT_EQ(Outline(items.Items().Roots()), L"NewItem,Docs,Tools");
        Press(form, L"btnCancel");
    });
    EXPECT_EQ(Outline(tree().Items().Roots()), L"Docs(Guide),Tools");
}
