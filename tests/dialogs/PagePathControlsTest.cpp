#include <gtest/gtest.h>

#include <shlobj.h>

#include "PageFixture.h"
#include "controls/ShellControls.h"
#include "dialogs/PageForm.h"
#include "dialogs/PageHandlers.h"
#include "dialogs/PagePreparation.h"
#include "engine/core/PathText.h"
#include "ui/Application.h"
#include "ui/Edit.h"
#include "ui/FileControls.h"

using namespace kf;
using namespace kf::test;

namespace {

// A page of file, folder, drive and shell controls over a small folder
// tree: base\docs\readme.txt and base\tools.
class PagePathControls : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        base = IncludeTrailingBackslash(folder / L"base");
        CreateDirectoryW(base.c_str(), nullptr);
        CreateDirectoryW((base + L"docs").c_str(), nullptr);
        CreateDirectoryW((base + L"tools").c_str(), nullptr);
        WriteBytes(base + L"docs\\readme.txt", "text");
        // The target folder's product part does not exist yet.
        OverrideScriptVariable(L"TARGETDIR", base + L"Product\\App", L"test");
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"paths.dfm", {}, L"paths.dfm")), -1);
        page = GetDialogPage(L"0");
        page->HandleNeeded();
        PrepareDialogPage(L"0");
        RememberTargetFolder();
    }
    template <typename T>
    T& Control(const wchar_t* name) {
        auto* control = dynamic_cast<T*>(page->FindComponent(name));
        EXPECT_TRUE(control) << testing::PrintToString(std::wstring(name));
        return *control;
    }
    std::wstring Target() { return Control<TEdit>(L"TargetEdit").Text(); }

    std::wstring base;
    TPoolTemplate* page = nullptr;
};

}  // namespace

TEST_F(PagePathControls, FeatureControlsStartAtTheTargetFoldersNearestExistingFolder) {
    EXPECT_TRUE(SameText(IncludeTrailingBackslash(Control<TDirectoryListBox>(L"Folders").Directory()), base));
    EXPECT_TRUE(SameText(IncludeTrailingBackslash(Control<TFileListBox>(L"Files").Directory()), base));
    EXPECT_TRUE(SameText(Control<TPTShellTree>(L"ShellTree").GetSelectedPath(), base));
    EXPECT_TRUE(SameText(Control<TPTShellList>(L"ShellList").Folder().GetPath(), base));
    EXPECT_TRUE(SameText(Control<TPTShellCombo>(L"ShellCombo").GetFolder().GetPath(), base));
    EXPECT_EQ(towupper(Control<TDriveComboBox>(L"Drives").Drive()), towupper(base[0]));
    EXPECT_EQ(Target(), base + L"Product\\App");
    // A place stored in the form file as an item ID list: here the desktop's.
    wchar_t desktop[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop);
    EXPECT_TRUE(SameText(Control<TPTShellList>(L"StoredList").Folder().GetPath(), IncludeTrailingBackslash(desktop)));
}

TEST_F(PagePathControls, AChosenFolderGoesToItsVariableAndBelowItTheProductFolderToTheTarget) {
    struct Case {
        const wchar_t* name;
        std::function<void()> choose;
        const wchar_t* variable;
        std::wstring value;
        std::wstring target;
    };
    const std::wstring kept = base + L"Product\\App";
    const Case cases[] = {
        {L"folder list", [&] { Control<TDirectoryListBox>(L"Folders").SetDirectory(base + L"docs"); },
         L"CHOSENDIR", base + L"docs", base + L"docs\\Product\\App"},
        // A folder whose name only begins a folder of the target's is no parent of it.
        {L"name prefix",
         [&] {
             CreateDirectoryW((base + L"Prod").c_str(), nullptr);
             Control<TDirectoryListBox>(L"Folders").SetDirectory(base + L"Prod");
         },
         L"CHOSENDIR", base + L"Prod", base + L"Prod\\Product\\App"},
        {L"shell tree", [&] { Control<TPTShellTree>(L"ShellTree").SetSelectedPath(base + L"tools"); },
         L"SHELLDIR", base + L"tools\\", base + L"tools\\Product\\App"},
        // A parent of the target folder as shown keeps that target folder.
        {L"drive root", [&] { page->DriveComboBox1Change(&Control<TDriveComboBox>(L"Drives")); },
         L"CHOSENDRIVE", base.substr(0, 3), kept},
        {L"shell combo", [&] {
             Control<TPTShellCombo>(L"ShellCombo").GetFolder().SetPath(base);
             page->PTShellCombo1Change(&Control<TPTShellCombo>(L"ShellCombo"));
         }, L"SHELLPLACE", base, kept},
        {L"shell list folder", [&] { Control<TPTShellList>(L"ShellList").Folder().SetPath(base + L"docs"); },
         L"SHELLFILE", base + L"docs\\", base + L"docs\\Product\\App"},
        // A chosen file gives its own path, and its folder to the target.
        {L"shell list file", [&] {
             auto& list = Control<TPTShellList>(L"ShellList");
             list.SetItemIndex(0);
             page->PTShellList1Change(&list, 0, TItemChange::ctState);
         }, L"SHELLFILE", base + L"docs\\readme.txt", base + L"docs\\Product\\App"},
        {L"file list", [&] { Control<TFileListBox>(L"Files").SetFileName(base + L"docs\\readme.txt"); },
         L"CHOSENFILE", base + L"docs\\readme.txt", base + L"docs\\Product\\App"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        c.choose();
        EXPECT_TRUE(SameText(GetScriptVariable(c.variable), c.value)) << testing::PrintToString(GetScriptVariable(c.variable));
        EXPECT_TRUE(SameText(Target(), c.target)) << testing::PrintToString(Target());
    }
}

TEST_F(PagePathControls, PathBoundControlsFollowTheirVariableQuietly) {
    const std::wstring before = GetScriptVariable(L"CHOSENDIR");
    OverrideScriptVariable(L"MIRROR", base + L"tools", L"test");
    RefreshPathControls(*page);
    EXPECT_EQ(Control<TEdit>(L"MirrorEdit").Text(), base + L"tools");
    EXPECT_TRUE(SameText(Control<TDirectoryListBox>(L"MirrorFolders").Directory(), base + L"tools"));
    EXPECT_TRUE(SameText(Control<TPTShellTree>(L"MirrorTree").GetSelectedPath(), base + L"tools\\"));
    // A path that does not exist moves only the edit.
    OverrideScriptVariable(L"MIRROR", base + L"missing", L"test");
    RefreshPathControls(*page);
    EXPECT_EQ(Control<TEdit>(L"MirrorEdit").Text(), base + L"missing");
    EXPECT_TRUE(SameText(Control<TDirectoryListBox>(L"MirrorFolders").Directory(), base + L"tools"));
    EXPECT_TRUE(SameText(Control<TPTShellTree>(L"MirrorTree").GetSelectedPath(), base + L"tools\\"));
    EXPECT_EQ(GetScriptVariable(L"CHOSENDIR"), before);
}

// The left and right keys in a control that moves by them stay there; on
// a button they leave the page (the right key as its next button).
TEST_F(PagePathControls, ArrowKeysStayInTheControlsThatUseThem) {
    for (const wchar_t* name : {L"TargetEdit", L"Folders", L"Files", L"Drives", L"ShellTree", L"ShellList",
                                L"ShellCombo", L"NextButton"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        HWND control = Control<TWinControl>(name).Handle();
        for (WPARAM key : {VK_LEFT, VK_RIGHT}) {
            page->PageResult = kPageWaiting;
            PostMessageW(control, WM_KEYDOWN, key, 0);
            Application().ProcessMessages();
            const bool leaves = std::wstring(name) == L"NextButton" && key == VK_RIGHT;
            EXPECT_EQ(page->PageResult, leaves ? kPageResultNext : kPageWaiting) << key;
        }
    }
}

// Folders read after the tree's window exists still show their expand
// buttons; a folder opened and found empty loses its button.
TEST_F(PagePathControls, FoldersReadIntoAShownShellTreeCanBeOpenedFurther) {
    auto* tree = new TPTShellTree(page);
    tree->SetParent(page);
    tree->HandleNeeded();
    auto expandable = [&](const TTreeNode& node) {
        TVITEMW item{};
        item.mask = TVIF_CHILDREN;
        item.hItem = node.Item;
        SendMessageW(tree->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.cChildren != 0;
    };
    auto open = [&](const std::wstring& path) {
        tree->SetSelectedPath(path);
        if (tree->Selected()) TreeView_Expand(tree->Handle(), tree->Selected()->Item, TVE_EXPAND);
        return tree->Selected();
    };
    ASSERT_NE(open(base), nullptr);
    ASSERT_EQ(tree->Selected()->Children.size(), 2u);
    for (const auto& child : tree->Selected()->Children) EXPECT_TRUE(expandable(*child)) << child->Text;
    ASSERT_NE(open(base + L"docs"), nullptr);
    EXPECT_FALSE(expandable(*tree->Selected()));
}
