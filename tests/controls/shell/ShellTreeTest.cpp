#include <gtest/gtest.h>

#include <windows.h>

#include <dbt.h>

#include <algorithm>

#include "controls/DeviceChangeHandler.h"
#include "controls/ShellControls.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/ShellLaunch.h"
#include "tests/MessagePumping.h"
#include "tests/controls/shell/HelpTextMenu.h"
#include "tests/engine/TestFiles.h"
#include "ui/Form.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

bool Expanded(HWND tree, const TTreeNode& node) {
    return node.Item && (TreeView_GetItemState(tree, node.Item, TVIS_EXPANDED) & TVIS_EXPANDED);
}

const TTreeNode* Child(const TTreeNode& node, const std::wstring& name) {
    for (const auto& child : node.Children)
        if (SameText(child->Text, name)) return child.get();
    return nullptr;
}

struct Counts : TObject {
    int changes = 0, fills = 0;
    void Changed(TObject*, TTreeNode*) { ++changes; }
    void Filled(TObject*) { ++fills; }
    std::wstring vetoed;
    std::vector<std::wstring> deleted;
    void AddItem(TObject*, IShellFolder* folder, LPCITEMIDLIST parent, LPCITEMIDLIST item, int, bool& allow) {
        TIdList absolute = AppendIdList(parent, item);
        allow = !SameText(IdListToPath(absolute.get()), vetoed);
    }
    void DeleteItem(TObject*, TTreeNode* node, TPTShTreeData* data) {
        EXPECT_TRUE(data && data->RelativeIdList());
        deleted.push_back(node->Text);
    }
};

// A shell tree whose nodes' context menu is the test's own when one is set.
class TMenuTree : public TPTShellTree {
public:
    using TPTShellTree::TPTShellTree;
    ComPtr<IContextMenu> menu;

protected:
    HRESULT NodeContextMenu(TTreeNode& node, ComPtr<IContextMenu>& out) override {
        if (!menu) return TPTShellTree::NodeContextMenu(node, out);
        out = menu;
        return S_OK;
    }
};

class ShellTree : public testing::Test {
protected:
    void SetUp() override {
        deep = folder / L"one\\two\\three";
        ASSERT_TRUE(ForceFolders(deep));
        form.SetBounds(0, 0, 360, 420);
        tree = new TMenuTree(&form);
        tree->SetParent(&form);
        tree->SetBounds(4, 4, 340, 380);
        tree->OnChange = TTVChangedEvent::Bind<&Counts::Changed>(&counts);
        tree->OnFillComplete = TNotifyEvent::Bind<&Counts::Filled>(&counts);
        form.Show();
    }
    static bool ForceFolders(const std::wstring& path) {
        return SHCreateDirectoryExW(nullptr, path.c_str(), nullptr) == ERROR_SUCCESS;
    }
    TempDir folder;
    std::wstring deep;
    TForm form{nullptr};
    TMenuTree* tree = nullptr;
    Counts counts;
};

}  // namespace

TEST_F(ShellTree, SelectsADeepFolderSetByPathWithItsAncestorsOpen) {
    tree->SetSelectedPath(deep);
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_TRUE(SameText(tree->GetSelectedPath(), IncludeTrailingBackslash(deep)))
        << testing::PrintToString(tree->GetSelectedPath());
    EXPECT_TRUE(SameText(tree->CurrentFolder().GetPath(), IncludeTrailingBackslash(deep)));
    EXPECT_GE(counts.changes, 1);
    EXPECT_EQ(tree->Selected()->Text, L"three");
    for (const TTreeNode* node = tree->Selected()->Parent; node; node = node->Parent)
        EXPECT_TRUE(Expanded(tree->Handle(), *node)) << testing::PrintToString(node->Text);
    EXPECT_EQ(tree->Items().Count(), 1);  // the desktop
    EXPECT_GE(tree->Selected()->ImageIndex, 0);
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SaveWindowScreenshot(form.Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\shell-tree.png");

    // Choosing another node by the window moves the current folder along.
    const TTreeNode* two = tree->Selected()->Parent;
    TreeView_SelectItem(tree->Handle(), two->Item);
    EXPECT_TRUE(SameText(tree->CurrentFolder().GetPath(), IncludeTrailingBackslash(folder / L"one\\two")));
}

// OnAddItem is given each folder's full place and may keep it out;
// OnDeleteItem tells of each node that goes, the deepest first.
TEST_F(ShellTree, AddItemVetoesFoldersAndDeleteItemTellsOfEachNodeThatGoes) {
    ASSERT_TRUE(ForceFolders(folder / L"kept"));
    counts.vetoed = folder / L"kept";
    tree->OnAddItem = TPTShAddItemEvent::Bind<&Counts::AddItem>(&counts);
    tree->OnDeleteItem = TPTShTreeDeleteItemEvent::Bind<&Counts::DeleteItem>(&counts);
    tree->SetSelectedPath(deep);
    const TTreeNode* base = tree->Selected()->Parent->Parent->Parent;
    EXPECT_EQ(Child(*base, L"kept"), nullptr);
    EXPECT_NE(Child(*base, L"one"), nullptr);

    tree->SetSelectedPath(folder.Path());
    tree->Items().Delete(const_cast<TTreeNode&>(*Child(*base, L"one")));
    EXPECT_EQ(counts.deleted, (std::vector<std::wstring>{L"three", L"two", L"one"}));
}

namespace {

// Notes each node added, which has its data by then, and gives the folder
// "marked" an image of its own.
struct InsertEvents : TObject {
    TPTShellTree* tree = nullptr;
    std::vector<std::wstring> inserted;
    void Inserted(TObject*, TTreeNode* node) {
        EXPECT_NE(tree->ShTreeData(*node), nullptr);
        inserted.push_back(node->Text);
        if (node->Text == L"marked") tree->SetNodeImage(*node, 5);
    }
};

}  // namespace

// Each node added for a shell item is told: the root, the folders read when
// a node opens and those a refresh finds; the image a handler gives a node
// is the one shown.
TEST_F(ShellTree, InsertItemTellsOfEachNodeAddedAndWhatItChangesShows) {
    ASSERT_TRUE(ForceFolders(folder / L"marked"));
    InsertEvents events;
    events.tree = tree;
    tree->OnInsertItem = TPTShTreeInsertItemEvent::Bind<&InsertEvents::Inserted>(&events);
    tree->BaseFolder().SetPath(folder.Path());
    const TTreeNode& root = tree->Items().Root(0);
    ASSERT_EQ(events.inserted.size(), 3u);
    EXPECT_EQ(events.inserted[0], root.Text);
    std::sort(events.inserted.begin() + 1, events.inserted.end());
    EXPECT_EQ(events.inserted, (std::vector<std::wstring>{root.Text, L"marked", L"one"}));
    const TTreeNode* marked = Child(root, L"marked");
    ASSERT_NE(marked, nullptr);
    TVITEMW shown{};
    shown.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    shown.hItem = marked->Item;
    ASSERT_TRUE(TreeView_GetItem(tree->Handle(), &shown));
    EXPECT_EQ(shown.iImage, 5);
    EXPECT_EQ(shown.iSelectedImage, 5);

    events.inserted.clear();
    tree->Expand(const_cast<TTreeNode&>(*Child(root, L"one")));
    EXPECT_EQ(events.inserted, std::vector<std::wstring>{L"two"});
    events.inserted.clear();
    ASSERT_TRUE(ForceFolders(folder / L"later"));
    tree->RefreshTree();
    EXPECT_EQ(events.inserted, std::vector<std::wstring>{L"later"});
}

// A notch of the wheel scrolls the system's wheel lines; sent to one shell
// control with the pointer over another, it scrolls the other.
TEST_F(ShellTree, TheWheelScrollsTheShellControlUnderThePointer) {
    const std::wstring many = folder / L"many";
    // Low controls, so that a few folders scroll both: every folder costs
    // the shell its reading three times over.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(ForceFolders(many + L"\\folder" + std::to_wstring(i)));
    tree->SetBounds(4, 4, 340, 100);
    auto* list = new TPTShellList(&form);
    list->SetParent(&form);
    list->SetBounds(4, 210, 340, 80);
    list->Folder().SetPath(many);
    tree->SetSelectedPath(many);
    TreeView_Expand(tree->Handle(), tree->Selected()->Item, TVE_EXPAND);
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // Test programs run side by side on one screen: another's window at the
    // same place would be the window under the pointer, so the form comes to
    // the top again until the control is the window there.
    auto wheelOver = [&](TWinControl& control, int delta) {
        POINT at{20, 60};
        ClientToScreen(control.Handle(), &at);
        ASSERT_TRUE(PumpMessagesUntil([&] {
            if (WindowFromPoint(at) == control.Handle()) return true;
            SetWindowPos(form.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            return false;
        })) << "another window covers the control";
        SendMessageW(tree->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(at.x, at.y));
    };
    const int treeTop = GetScrollPos(tree->Handle(), SB_VERT), listTop = GetScrollPos(list->Handle(), SB_VERT);
    wheelOver(*tree, -WHEEL_DELTA);
    EXPECT_EQ(GetScrollPos(tree->Handle(), SB_VERT), treeTop + static_cast<int>(lines));
    wheelOver(*tree, WHEEL_DELTA);
    EXPECT_EQ(GetScrollPos(tree->Handle(), SB_VERT), treeTop);
    wheelOver(*list, -2 * WHEEL_DELTA);
    EXPECT_EQ(GetScrollPos(tree->Handle(), SB_VERT), treeTop);
    EXPECT_GT(GetScrollPos(list->Handle(), SB_VERT), listTop);
}

// A drive that arrives or goes refreshes the tree and a list showing My
// Computer; other device events do nothing.
TEST_F(ShellTree, DriveArrivalRefreshesTheTreeAndAListOfMyComputer) {
    // Folders that other programs make and remove beside the test's must
    // not refresh the tree meanwhile.
    tree->SetOptions(tree->Options() & ~ptstoDynamicRefresh);
    auto* list = new TPTShellList(&form);
    list->SetParent(&form);
    list->Folder().ReadPidl(std::vector<uint8_t>{1, 17});
    Counts listCounts;
    list->OnFillComplete = TNotifyEvent::Bind<&Counts::Filled>(&listCounts);
    tree->SetSelectedPath(deep);
    DispatchPendingMessages();  // the list's first fill
    listCounts.fills = 0;
    const int treeFills = counts.fills;
    // The handler takes events in the order they came: the arrival's refresh
    // is the first after the query.
    const HWND devices = TPTDeviceChangeHandler::Instance().Window();
    SendMessageW(devices, WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, 0);
    SendMessageW(devices, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return listCounts.fills >= 1; }));
    EXPECT_EQ(listCounts.fills, 1);
    EXPECT_EQ(counts.fills, treeFills + 1);
    EXPECT_TRUE(SameText(tree->GetSelectedPath(), IncludeTrailingBackslash(deep)));
}

TEST_F(ShellTree, AFolderMadeOnDiskRefreshesTheTreeOnce) {
    tree->RefreshDelays = {150, 150};
    tree->SetSelectedPath(folder / L"one");
    const TTreeNode* one = tree->Selected();
    ASSERT_NE(one, nullptr);
    TreeView_Expand(tree->Handle(), one->Item, TVE_EXPAND);
    ASSERT_EQ(one->Children.size(), 1u);
    counts.fills = 0;
    ASSERT_TRUE(CreateDirectoryW((folder / L"one\\added").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((folder / L"one\\also").c_str(), nullptr));
    // A refresh that never comes fails here, before the nodes are looked at.
    ASSERT_TRUE(PumpMessagesUntil([&] { return Child(*one, L"also") != nullptr; }));
    EXPECT_TRUE(Child(*one, L"added"));
    EXPECT_EQ(one->Children.front()->Text, L"added");  // in the folder's order
    EXPECT_EQ(tree->Selected(), one);
    EXPECT_EQ(counts.fills, 1);

    // A folder that goes away takes its node and a selection inside it. The
    // tree holds none of the folders it read open, so they can go.
    tree->SetSelectedPath(deep);
    EXPECT_TRUE(OpenByNobody(folder / L"one"));
    EXPECT_TRUE(OpenByNobody(folder / L"one\\two"));
    ASSERT_TRUE(RemoveDirectoryW(deep.c_str()));
    ASSERT_TRUE(PumpMessagesUntil([&] { return tree->Selected() && tree->Selected()->Text == L"two"; }));
}

// A folder the system cannot list for the moment (here one held open
// without sharing) is not taken for an empty one: its nodes and the
// selection in them stay, and the tree reads it again after the refresh
// delay.
TEST_F(ShellTree, AFolderThatCannotBeListedForAMomentKeepsItsNodes) {
    tree->SetOptions(tree->Options() & ~ptstoDynamicRefresh);
    tree->RefreshDelays = {150, 150};
    tree->SetSelectedPath(deep);
    TTreeNode* one = tree->Selected()->Parent->Parent;
    ASSERT_TRUE(CreateDirectoryW((folder / L"one\\later").c_str(), nullptr));
    {
        UniqueHandle held(CreateFileW((folder / L"one").c_str(), FILE_LIST_DIRECTORY, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(held);
        tree->RefreshTree();
    }
    ASSERT_TRUE(SameText(tree->GetSelectedPath(), IncludeTrailingBackslash(deep)))
        << testing::PrintToString(tree->GetSelectedPath());
    EXPECT_EQ(tree->Selected()->Parent->Parent, one);
    ASSERT_TRUE(PumpMessagesUntil([&] { return Child(*one, L"later") != nullptr; }));
    EXPECT_NE(Child(*one, L"two"), nullptr);
}

namespace {

// Makes the folder Made beside the first node added for Trigger: a change
// on disk while the tree reads the folder again.
struct MakeWhileRead : TObject {
    std::wstring trigger, made;
    void AddItem(TObject*, IShellFolder*, LPCITEMIDLIST parent, LPCITEMIDLIST item, int, bool&) {
        TIdList absolute = AppendIdList(parent, item);
        if (made.empty() || !SameText(IdListToPath(absolute.get()), trigger)) return;
        EXPECT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
        made.clear();
    }
};

}  // namespace

// A folder made while the tree reads its parent again is shown: the
// refresh watches each folder before it reads it.
TEST_F(ShellTree, AFolderMadeWhileTheTreeRefreshesIsShownToo) {
    tree->RefreshDelays = {150, 150};
    tree->SetSelectedPath(folder / L"one");
    TTreeNode* one = tree->Selected();
    ASSERT_NE(one, nullptr);
    TreeView_Expand(tree->Handle(), one->Item, TVE_EXPAND);
    MakeWhileRead maker;
    maker.trigger = folder / L"one\\first";
    maker.made = folder / L"one\\second";
    tree->OnAddItem = TPTShAddItemEvent::Bind<&MakeWhileRead::AddItem>(&maker);
    ASSERT_TRUE(CreateDirectoryW(maker.trigger.c_str(), nullptr));
    ASSERT_TRUE(PumpMessagesUntil([&] { return Child(*one, L"first") != nullptr; }));
    ASSERT_TRUE(maker.made.empty()) << "the refresh read the folder without the new one";
    ASSERT_TRUE(PumpMessagesUntil([&] { return Child(*one, L"second") != nullptr; }));
}

namespace {

struct MenuEvents : TObject {
    int menus = 0, items = 0, chosen = -2;
    void Before(TObject*, HMENU& menu, TTreeNode*, int, bool& show) {
        ++menus;
        items = GetMenuItemCount(menu);
        SetTimer(nullptr, 0, 300, &MenuEvents::Close);
    }
    void After(TObject*, TTreeNode*, int id, bool&) { chosen = id; }
    static void CALLBACK Close(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        SaveScreenshot({0, 0, 640, 480}, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\shell-tree-menu.png");
        EndMenu();
    }
};

void PressWith(HWND window, WORD key, BYTE modifier) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[modifier] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(window, WM_KEYDOWN, key, 0);
    keys[modifier] = 0;
    SetKeyboardState(keys);
}

}  // namespace

// The desktop root has no menu of the shell; a folder node has.
TEST_F(ShellTree, TheContextMenuOfAFolderNodeComesFromTheShell) {
    MenuEvents events;
    tree->OnBeforeShellMenuPopup = TPTShTreeBeforeShellMenuPopupEvent::Bind<&MenuEvents::Before>(&events);
    tree->OnAfterShellMenuSelection = TPTShTreeAfterShellMenuSelectionEvent::Bind<&MenuEvents::After>(&events);
    tree->SetSelectedPath(deep);
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageW(tree->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree->Handle()), -1);
    EXPECT_EQ(events.menus, 1);
    EXPECT_GT(events.items, 0);
    EXPECT_EQ(events.chosen, 0);

    tree->SetSelected(&tree->Items().Root(0));
    SendMessageW(tree->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree->Handle()), -1);
    EXPECT_EQ(events.menus, 1);
}

namespace {

// Notes each node's text and the name typed for it, and renames it "uno".
struct EditEvents : TObject {
    std::vector<std::wstring> edits;
    void Edited(TObject*, TTreeNode* node, std::wstring& name) {
        edits.push_back(node->Text + L" > " + name);
        name = L"uno";
    }
};

}  // namespace

// F2 renames through the shell, to the name OnEditedW leaves; the nodes
// below a renamed folder find their new paths.
TEST_F(ShellTree, F2RenamesAFolderAndItsSubtreeFollows) {
    EditEvents events;
    tree->OnEditedW = TPTTVEditedWEvent::Bind<&EditEvents::Edited>(&events);
    tree->SetSelectedPath(deep);
    const TTreeNode* three = tree->Selected();
    TTreeNode* one = three->Parent->Parent;
    tree->SetSelected(one);
    SendMessageW(tree->Handle(), WM_KEYDOWN, VK_F2, 0);
    HWND edit = TreeView_GetEditControl(tree->Handle());
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"typed");
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(events.edits, std::vector<std::wstring>{L"one > typed"});
    EXPECT_TRUE(IsExistingFolder(folder / L"uno\\two\\three"));
    EXPECT_EQ(one->Text, L"uno");
    EXPECT_TRUE(SameText(tree->CurrentFolder().GetPath(), IncludeTrailingBackslash(folder / L"uno")));
    EXPECT_TRUE(SameText(tree->ShTreeData(*three)->Path(), folder / L"uno\\two\\three"))
        << testing::PrintToString(tree->ShTreeData(*three)->Path());
    // The folders were watched again at their new paths, and the next
    // change there, another program's, is shown.
    tree->RefreshDelays = {150, 150};
    ASSERT_EQ(ShellExecuteAndWait(L"cmd.exe", L"/c mkdir \"" + (folder / L"uno\\two\\later") + L"\"", false, true), 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return Child(*three->Parent, L"later") != nullptr; }));

    // The desktop root cannot be renamed.
    tree->SetSelected(&tree->Items().Root(0));
    SendMessageW(tree->Handle(), WM_KEYDOWN, VK_F2, 0);
    EXPECT_EQ(TreeView_GetEditControl(tree->Handle()), nullptr);
}

namespace {

// Notes the help texts told while the menu is up; the menu gets an entry of
// the handler's own.
struct HintEvents : TObject {
    std::vector<std::wstring> hints;
    void Hint(TObject*, const std::wstring& text) { hints.push_back(text); }
    void Before(TObject*, HMENU& menu, TTreeNode*, int next, bool&) {
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(next), L"Mine");
    }
};

}  // namespace

// Each entry highlighted in a node's shell menu is told with the help text
// of its command; a submenu, the handler's own entry and the menu's closing
// have none. (Wine's shell menus have no help texts: a menu object of the
// test's own stands in for the shell's.)
TEST_F(ShellTree, HighlightedMenuEntriesTellTheirHelpTexts) {
    tree->menu.Attach(new THelpTextMenu);
    HintEvents events;
    tree->OnPopupHint = TPTShPopupHintEvent::Bind<&HintEvents::Hint>(&events);
    tree->OnBeforeShellMenuPopup = TPTShTreeBeforeShellMenuPopupEvent::Bind<&HintEvents::Before>(&events);
    tree->SetSelectedPath(deep);
    TMenuKeys keys{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_ESCAPE};
    SendMessageW(tree->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree->Handle()), -1);
    const auto& help = THelpTextMenu::HelpTexts;
    EXPECT_EQ(events.hints, (std::vector<std::wstring>{help[0], help[1], L"", L"", L""}));
}

namespace {

// Notes the nodes the menu event is told of and gives it Give; cancels
// the shell's menus it is asked about.
struct NodeMenus : TObject {
    std::vector<std::wstring> nodes, clicked;
    TPopupMenu* give = nullptr;
    int shellMenus = 0;
    void Node(TObject*, TTreeNode* node, POINT&, TPopupMenu*& menu) {
        nodes.push_back(node->Text);
        menu = give;
    }
    void Before(TObject*, HMENU&, TTreeNode*, int, bool& show) {
        ++shellMenus;
        show = false;
    }
    void Click(TObject* item) { clicked.push_back(static_cast<TMenuItem*>(item)->Caption()); }
};

}  // namespace

// The menu key on a node: the per-node event is told of it and may choose
// the popup menu, or none; with the shell's menus on, the shell's menu of
// the node shows instead.
TEST_F(ShellTree, TheNodeMenuEventChoosesThePopupMenu) {
    NodeMenus events;
    TPopupMenu own(nullptr);
    auto* item = new TMenuItem(&own);
    item->SetCaption(L"Mine");
    item->OnClick = TNotifyEvent::Bind<&NodeMenus::Click>(&events);
    own.Items().Add(item);
    tree->OnNodeContextMenu = TPTNodeContextMenuEvent::Bind<&NodeMenus::Node>(&events);
    tree->OnBeforeShellMenuPopup = TPTShTreeBeforeShellMenuPopupEvent::Bind<&NodeMenus::Before>(&events);
    tree->SetSelectedPath(deep);
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const auto menuKey = [&] { SendMessageW(tree->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree->Handle()), -1); };

    tree->SetOptions(tree->Options() & ~ptstoContextMenus);
    events.give = &own;
    {
        TMenuKeys keys{VK_DOWN, VK_RETURN};
        menuKey();
    }
    EXPECT_EQ(events.clicked, std::vector<std::wstring>{L"Mine"});
    events.give = nullptr;
    menuKey();  // no menu pops: nothing waits for a choice
    tree->SetOptions(tree->Options() | ptstoContextMenus);
    events.give = &own;
    menuKey();
    EXPECT_EQ(events.nodes, (std::vector<std::wstring>{L"three", L"three", L"three"}));
    EXPECT_EQ(events.clicked, std::vector<std::wstring>{L"Mine"});
    EXPECT_EQ(events.shellMenus, 1);
}

// Check boxes make the window again with a box by each node; the nodes and
// the selection stay.
TEST_F(ShellTree, CheckboxesShowByEveryNode) {
    tree->SetSelectedPath(deep);
    tree->SetCheckboxes(true);
    EXPECT_TRUE(GetWindowLongPtrW(tree->Handle(), GWL_STYLE) & TVS_CHECKBOXES);
    EXPECT_NE(TreeView_GetImageList(tree->Handle(), TVSIL_STATE), nullptr);
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text, L"three");
    EXPECT_EQ(TreeView_GetSelection(tree->Handle()), tree->Selected()->Item);
    const auto box = [&](const TTreeNode& node) {
        return TreeView_GetItemState(tree->Handle(), node.Item, TVIS_STATEIMAGEMASK) >> 12;
    };
    EXPECT_EQ(box(*tree->Selected()), 1u) << "an unchecked box";
    EXPECT_EQ(box(tree->Items().Root(0)), 1u);
}

TEST_F(ShellTree, CtrlCCopiesTheSelectedFolder) {
    tree->SetSelectedPath(deep);
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    PressWith(tree->Handle(), 'C', VK_CONTROL);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
}
