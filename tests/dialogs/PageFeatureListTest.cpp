#include <gtest/gtest.h>

#include "PageFixture.h"
#include "dialogs/FeaturePopup.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "engine/records/ComponentTable.h"
#include "ui/GdiObject.h"
#include "ui/ImageList.h"
#include "ui/ListControls.h"
#include "ui/TreeView.h"

using namespace kf;
using namespace kf::test;

namespace {

class PageFeatureList : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        Components().ClearComponents();
        Components().Sizes.clear();
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"features.dfm", {}, L"features.dfm")), -1);
        page = GetDialogPage(L"0");
        page->HandleNeeded();
        tree = dynamic_cast<TTreeView*>(page->FindComponent(L"FeatureTree"));
        features = dynamic_cast<TCheckListBox*>(page->FindComponent(L"FeatureList"));
        chosen = dynamic_cast<TCheckListBox*>(page->FindComponent(L"Chosen"));
        ASSERT_TRUE(tree && features && chosen);
    }
    void TearDown() override {
        Components().ClearComponents();
        PageTest::TearDown();
    }
    std::wstring Caption(const wchar_t* name) { return dynamic_cast<TControl*>(page->FindComponent(name))->Text(); }
    // A click on the check box of the list's item, as the user makes it.
    static void ClickCheckBox(TCheckListBox& list, int index) {
        RECT item{};
        SendMessageW(list.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, (item.top + item.bottom) / 2));
        SendMessageW(list.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, (item.top + item.bottom) / 2));
    }
    std::vector<std::wstring> Items(TCheckListBox& list) {
        std::vector<std::wstring> items;
        for (int i = 0; i < list.Items().Count(); ++i)
            items.push_back(list.Items().Get(i) + (list.Checked(i) ? L"+" : L"-"));
        return items;
    }

    TPoolTemplate* page = nullptr;
    TTreeView* tree = nullptr;
    TCheckListBox* features = nullptr;
    TCheckListBox* chosen = nullptr;
};

}  // namespace

TEST_F(PageFeatureList, TheTreeShowsTheFeaturesAndItsChosenNodeNamesTheDescribedFeature) {
    Components().DefineComponent(L"Core", L"Core files", true);
    Components().DefineComponent(L"Tools", L"Tools", false);
    Components().DefineComponent(L"Tools\\Help", L"The help$NEWLINE$files", true);
    PrepareDialogPage(L"0");

    ASSERT_EQ(tree->Items().Count(), 2);
    TTreeNode& tools = tree->Items().Root(1);
    ASSERT_EQ(tools.Children.size(), 1u);
    TTreeNode& help = *tools.Children[0];
    EXPECT_EQ(help.Text, L"Help");
    EXPECT_EQ(help.Data, 3);
    EXPECT_TRUE(TreeView_GetItemState(tree->Handle(), tools.Item, TVIS_EXPANDED) & TVIS_EXPANDED);
    // The features' icons: 0 left out, 1 selected.
    TVITEMW item{};
    item.mask = TVIF_IMAGE;
    item.hItem = tools.Item;
    TreeView_GetItem(tree->Handle(), &item);
    EXPECT_EQ(item.iImage, 0);
    // Preparation selects the first node and the handler acts on it once.
    EXPECT_EQ(tree->Selected(), &tree->Items().Root(0));
    EXPECT_EQ(TreeView_GetSelection(tree->Handle()), tree->Items().Root(0).Item);
    EXPECT_TRUE(GetWindowLongPtrW(tree->Handle(), GWL_STYLE) & TVS_SHOWSELALWAYS);
    EXPECT_EQ(page->SelectedFeature, L"Core");
    EXPECT_EQ(Caption(L"Description"), L"Core files");
    EXPECT_EQ(GetScriptVariable(L"FEATURENODE"), L"Core");

    tree->SetSelected(&help);
    EXPECT_EQ(page->SelectedFeature, L"Tools\\Help");
    EXPECT_EQ(Caption(L"Description"), L"The help\r\nfiles");
    EXPECT_EQ(GetScriptVariable(L"FEATURENODE"), L"Help");

    // A change made while the handlers are suspended is not taken.
    PageHandlersSuspended = true;
    tree->SetSelected(&tools);
    PageHandlersSuspended = false;
    EXPECT_EQ(page->SelectedFeature, L"Tools\\Help");

    // The check list shows the top-level features; its chosen item is described.
    EXPECT_EQ(Items(*features), (std::vector<std::wstring>{L"Core+", L"Tools-"}));
    features->SetItemIndex(0);
    page->CheckListBox1Click(features);
    EXPECT_EQ(page->SelectedFeature, L"Core");
}

TEST_F(PageFeatureList, ACheckChangesItsOwnFeatureAndThoseBelowItOnly) {
    Components().DefineComponent(L"Help", L"", false);
    Components().DefineComponent(L"Help\\Index", L"", false);
    Components().DefineComponent(L"HelpFiles", L"", false);
    Components().Sizes = {L"Help", L"100", L"Help\\Index", L"20", L"HelpFiles", L"5000"};
    PrepareDialogPage(L"0");
    ASSERT_EQ(Items(*features), (std::vector<std::wstring>{L"Help-", L"HelpFiles-"}));

    ClickCheckBox(*features, 0);
    EXPECT_EQ(Components().States, (std::vector<std::wstring>{L"TRUE", L"TRUE", L"FALSE"}));
    EXPECT_EQ(Items(*features), (std::vector<std::wstring>{L"Help+", L"HelpFiles-"}));
    EXPECT_EQ(Caption(L"Size"), GetRequiredSpaceText());
    EXPECT_EQ(Components().GetRequiredSpace(), 120);

    ClickCheckBox(*features, 1);
    ClickCheckBox(*features, 0);
    EXPECT_EQ(Components().States, (std::vector<std::wstring>{L"FALSE", L"FALSE", L"TRUE"}));
}

TEST_F(PageFeatureList, APlainCheckListWritesItsCheckedItemsToItsVariable) {
    OverrideScriptVariable(L"CHOSEN", L"Alpha$NEWLINE$Gamma", L"test");
    PrepareDialogPage(L"0");
    // The blank item is gone; the bound value checked two items.
    EXPECT_EQ(Items(*chosen), (std::vector<std::wstring>{L"Alpha+", L"Beta-", L"Gamma+"}));
    EXPECT_EQ(GetScriptVariable(L"CHOSEN"), L"Alpha$NEWLINE$Gamma$NEWLINE$");

    ClickCheckBox(*chosen, 1);
    EXPECT_EQ(GetScriptVariable(L"CHOSEN"), L"Alpha$NEWLINE$Beta$NEWLINE$Gamma$NEWLINE$");
}

namespace {

class PageFeatureMenu : public PageFeatureList {
protected:
    void SetUp() override {
        PageFeatureList::SetUp();
        Components().DefineComponent(L"Tools", L"", false);
        Components().DefineComponent(L"Tools\\Help", L"", false);
        Components().DefineComponent(L"Tools\\Help\\Index", L"", false);
        Components().DefineComponent(L"Tools\\Locked", L"", true);
        Components().ChoiceLocked = {L"Tools\\Locked"};
        Components().Sizes = {L"Tools", L"1", L"Tools\\Help", L"10", L"Tools\\Help\\Index", L"100"};
        previous = SetFeatureMenuShow([this](TTreeView&, POINT) {
            ++shown;
            return choice;
        });
        PrepareDialogPage(L"0");
    }
    void TearDown() override {
        SetFeatureMenuShow(previous);
        PageFeatureList::TearDown();
    }
    TTreeNode& Node(const std::vector<size_t>& path) {
        TTreeNode* node = &tree->Items().Root(static_cast<int>(path[0]));
        for (size_t i = 1; i < path.size(); ++i) node = node->Children[path[i]].get();
        return *node;
    }

    TFeatureMenuShow previous;
    std::optional<TFeatureChoice> choice;
    int shown = 0;
};

}  // namespace

TEST_F(PageFeatureMenu, AChoiceSetsTheFeatureItsParentsOrItsUnlockedSubFeatures) {
    using C = TFeatureChoice;
    const struct {
        const char* name;
        std::vector<size_t> node;
        C choice;
        std::vector<std::wstring> states;  // Tools, Help, Index, Locked
    } cases[] = {
        {"install only: the parents too", {0, 0}, C::InstallOnly, {L"TRUE", L"TRUE", L"FALSE", L"TRUE"}},
        {"whole feature", {0}, C::InstallWithSubFeatures, {L"TRUE", L"TRUE", L"TRUE", L"TRUE"}},
        {"left out alone: the sub-features stay", {0}, C::LeaveOutOnly, {L"FALSE", L"TRUE", L"TRUE", L"TRUE"}},
        {"unavailable: a locked sub-feature stays", {0}, C::Unavailable, {L"FALSE", L"FALSE", L"FALSE", L"TRUE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyFeatureChoice(*tree, Node(c.node), c.choice);
        EXPECT_EQ(Components().States, c.states);
        // Icon 1 shows a selected feature, 0 one left out, in the window too.
        TVITEMW item{};
        item.mask = TVIF_IMAGE;
        item.hItem = Node({0, 0}).Item;
        TreeView_GetItem(tree->Handle(), &item);
        EXPECT_EQ(item.iImage, c.states[1] == L"TRUE" ? 1 : 0);
    }
}

TEST_F(PageFeatureMenu, TheApplicationKeyOrAClickOnTheIconOpensTheMenuUnlessTheFeatureIsLocked) {
    choice = TFeatureChoice::InstallWithSubFeatures;
    tree->SetSelected(&Node({0, 1}));  // Tools\Locked
    uint16_t key = VK_APPS;
    page->TreeView1KeyUp(tree, key, 0);
    EXPECT_EQ(shown, 0);

    tree->SetSelected(&Node({0, 0}));  // Tools\Help
    page->TreeView1KeyUp(tree, key, 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Components().States, (std::vector<std::wstring>{L"TRUE", L"TRUE", L"TRUE", L"TRUE"}));
    EXPECT_EQ(Caption(L"Size"), GetRequiredSpaceText());

    // The mouse counts on the node's icon only.
    RECT text{};
    TreeView_GetItemRect(tree->Handle(), Node({0, 0}).Item, &text, TRUE);
    int y = (text.top + text.bottom) / 2;
    page->TreeView1MouseUp(tree, TMouseButton::mbLeft, 0, text.left + 2, y);
    EXPECT_EQ(shown, 1);
    for (int x = text.left - 1; x >= 0; --x) {
        if (!tree->HitsNodeIcon(Node({0, 0}), x, y)) continue;
        page->TreeView1MouseUp(tree, TMouseButton::mbLeft, 0, x, y);
        break;
    }
    EXPECT_EQ(shown, 2);
}

// The state icons on a white ground: a red cross (left out), a grey drive
// (selected), the rest transparent.
TEST(FeatureImages, ShowTheDriveAndTheCrossOnATransparentGround) {
    TMemoryDC dc;
    TScreenDC screen;
    TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), 32, 16));
    TSelectObject selected(dc.Get(), bitmap.Get());
    const RECT all{0, 0, 32, 16};
    const struct {
        int index;
        POINT inside;
        COLORREF color;
    } cases[] = {{0, {8, 8}, RGB(208, 0, 0)}, {1, {5, 8}, RGB(192, 192, 192)}};
    for (const auto& c : cases) {
        FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_TRUE(ImageList_Draw(FeatureImages().Handle(), c.index, dc.Get(), 0, 0, ILD_NORMAL));
        EXPECT_EQ(GetPixel(dc.Get(), c.inside.x, c.inside.y), c.color) << c.index;
        EXPECT_EQ(GetPixel(dc.Get(), 28, 1), RGB(255, 255, 255)) << c.index;
    }
}
