#include <gtest/gtest.h>

#include <shlobj.h>

#include "controls/ShellControls.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "tests/MessagePumping.h"
#include "tests/controls/shell/DesktopPath.h"
#include "tests/engine/TestFiles.h"
#include "ui/FileControls.h"
#include "ui/Form.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

class ShellCombo : public testing::Test {
protected:
    void SetUp() override {
        deep = folder / L"one\\two";
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr), ERROR_SUCCESS);
        form.SetBounds(0, 0, 420, 440);
        combo = new TPTShellCombo(&form);
        combo->SetParent(&form);
        combo->SetBounds(4, 4, 380, 24);
        form.Show();
    }
    std::wstring EntryPath(int index) {
        TPTShComboData* data = combo->ShComboData(index);
        return data ? IdListToPath(data->AbsoluteIdList()) : L"(no data)";
    }
    // Picks an entry the way a person does: the list opened, the arrow keys,
    // then Enter. Target counts from the end when below 0.
    void Choose(int target) {
        SendMessageW(combo->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
        if (target < 0) target += combo->ItemIndex() + 1;
        const int steps = target - combo->ItemIndex();
        const WPARAM key = steps < 0 ? VK_UP : VK_DOWN;
        for (int i = 0; i < std::abs(steps); ++i) SendMessageW(combo->Handle(), WM_KEYDOWN, key, 0);
        SendMessageW(combo->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    }
    void ScreenshotWithList(const wchar_t* name) {
        RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        DispatchPendingMessages();
        RECT r;
        GetWindowRect(form.Handle(), &r);
        SaveScreenshot(r, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + name);
    }
    TempDir folder;
    std::wstring deep;
    TForm form{nullptr};
    TPTShellCombo* combo = nullptr;
};

}  // namespace

// The first drop-down lists the desktop, My Computer with the drives below
// it, and below the current folder's drive the folders down to it, the last
// one selected.
TEST_F(ShellCombo, ShowsTheCurrentFolderAloneUntilTheFirstDropDownFillsThePath) {
    combo->GetFolder().SetPath(deep);
    ASSERT_EQ(combo->Items().Count(), 1);
    EXPECT_EQ(combo->ImageComboItem(0)->Text(), L"two");
    EXPECT_EQ(combo->ShComboData(0), nullptr);
    EXPECT_EQ(combo->ItemIndex(), 0);

    SendMessageW(combo->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(combo->FullyFilled());
    ScreenshotWithList(L"shell-combo-dropped.png");
    SendMessageW(combo->Handle(), CB_SHOWDROPDOWN, FALSE, 0);

    EXPECT_EQ(combo->ImageComboItem(0)->Indent, 0);
    EXPECT_TRUE(SameText(EntryPath(0), ExcludeTrailingBackslash(DesktopPath())));
    TIdList computer;
    ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, reinterpret_cast<LPITEMIDLIST*>(&computer))));
    int index = 1;
    while (index < combo->Items().Count() &&
           CompareIdLists(combo->ShComboData(index)->AbsoluteIdList(), computer.get()) != 0)
        ++index;
    ASSERT_LT(index, combo->Items().Count());
    EXPECT_EQ(combo->ImageComboItem(index)->Indent, 1);
    while (++index < combo->Items().Count() && !SameText(EntryPath(index), L"C:\\"))
        EXPECT_EQ(combo->ImageComboItem(index)->Indent, 2) << testing::PrintToString(EntryPath(index));
    ASSERT_LT(index, combo->Items().Count());
    EXPECT_EQ(combo->ImageComboItem(index)->Indent, 2);

    std::wstring expected = L"C:";
    std::vector<std::wstring> levels = PathLevels(deep);
    for (size_t level = 1; level < levels.size(); ++level) {
        expected += L"\\" + levels[level];
        ++index;
        ASSERT_LT(index, combo->Items().Count());
        EXPECT_TRUE(SameText(EntryPath(index), expected)) << testing::PrintToString(EntryPath(index));
        EXPECT_EQ(combo->ImageComboItem(index)->Indent, static_cast<int>(level) + 2);
    }
    EXPECT_EQ(combo->ItemIndex(), index);
    EXPECT_EQ(combo->ImageComboItem(index)->Text(), L"two");
    // Entries get their names when first drawn.
    EXPECT_FALSE(combo->ImageComboItem(index - 1)->Text().empty());
}

TEST_F(ShellCombo, DrivesATreeOrAListButNotBoth) {
    auto* tree = new TPTShellTree(&form);
    auto* list = new TPTShellList(&form);
    combo->SetShellTree(tree);
    combo->SetShellList(list);
    EXPECT_EQ(combo->ShellList(), nullptr);
    EXPECT_EQ(combo->ShellTree(), tree);

    auto* other = new TPTShellCombo(&form);
    other->SetShellList(list);
    other->SetShellTree(tree);
    EXPECT_EQ(other->ShellTree(), nullptr);
    EXPECT_EQ(other->ShellList(), list);
    delete list;
    EXPECT_EQ(other->ShellList(), nullptr);
}

TEST_F(ShellCombo, ChoosingTheDesktopShowsItInTheLinkedList) {
    auto* list = new TPTShellList(&form);
    list->SetParent(&form);
    list->SetBounds(4, 40, 380, 300);
    combo->SetShellList(list);
    combo->GetFolder().SetPath(deep);
    EXPECT_TRUE(SameText(list->Folder().GetPath(), IncludeTrailingBackslash(deep)));
    Choose(0);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_TRUE(SameText(list->Folder().GetPath(), DesktopPath())) << testing::PrintToString(list->Folder().GetPath());

    // A list going up asks a fully filled combo.
    combo->SetOptions(ptscoAutofill | ptscoNonFilesystemAncestors);
    combo->GetFolder().SetPath(deep);
    list->GoUp(1);
    EXPECT_TRUE(SameText(combo->GetFolder().GetPath(), IncludeTrailingBackslash(folder / L"one")));
    EXPECT_TRUE(SameText(list->Folder().GetPath(), IncludeTrailingBackslash(folder / L"one")));
}

// The combo follows the tree and the list shows the tree's folder; a place
// chosen in the combo moves the tree.
TEST_F(ShellCombo, FollowsTheTreeAndMovesIt) {
    auto* tree = new TPTShellTree(&form);
    tree->SetParent(&form);
    tree->SetBounds(4, 36, 380, 220);
    auto* list = new TPTShellList(&form);
    list->SetParent(&form);
    list->SetBounds(4, 260, 380, 140);
    combo->SetShellTree(tree);
    tree->SetShellList(list);
    tree->SetSelectedPath(deep);
    EXPECT_TRUE(SameText(combo->GetFolder().GetPath(), IncludeTrailingBackslash(deep)));
    EXPECT_EQ(combo->ImageComboItem(combo->ItemIndex())->Text(), L"two");
    ScreenshotWithList(L"shell-tree-combo.png");

    Choose(-2);  // the folder above the current one
    const std::wstring one = IncludeTrailingBackslash(folder / L"one");
    EXPECT_TRUE(SameText(combo->GetFolder().GetPath(), one)) << testing::PrintToString(combo->GetFolder().GetPath());
    EXPECT_TRUE(SameText(tree->GetSelectedPath(), one)) << testing::PrintToString(tree->GetSelectedPath());
    EXPECT_TRUE(SameText(list->Folder().GetPath(), one));
    delete combo;
    tree->SetSelectedPath(deep);  // no combo to tell any more
}
