#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "ui/Form.h"
#include "ui/TreeView.h"

namespace kf {
namespace {

// A tree whose nodes take their images when the window asks: the virtual
// operations count their calls and hand on to the events.
class TLazyTree : public TTreeView {
public:
    using TTreeView::TTreeView;
    int imageCalls = 0, selectedCalls = 0;

protected:
    void GetImageIndex(TTreeNode& node) override {
        ++imageCalls;
        TTreeView::GetImageIndex(node);
    }
    void GetSelectedIndex(TTreeNode& node) override {
        ++selectedCalls;
        TTreeView::GetSelectedIndex(node);
    }
};

struct ImageHandlers : TObject {
    int images = 0, selected = 0;
    void Image(TObject*, TTreeNode* node) { ++images, node->ImageIndex = 4; }
    void Selected(TObject*, TTreeNode* node) { ++selected, node->SelectedIndex = 7; }
};

class TreeViewImages : public ::testing::Test {
protected:
    void SetUp() override {
        tree = new TLazyTree(&form);
        tree->SetParent(&form);
        tree->OnGetImageIndex = TTVChangedEvent::Bind<&ImageHandlers::Image>(&handlers);
        tree->OnGetSelectedIndex = TTVChangedEvent::Bind<&ImageHandlers::Selected>(&handlers);
        node = &tree->Items().AddChild(nullptr, L"lazy");
        form.HandleNeeded();
        tree->HandleNeeded();
    }
    // The request as the window sends it to its parent.
    TVITEMW Ask(UINT mask, bool withParam) {
        NMTVDISPINFOW info{};
        info.hdr = {tree->Handle(), 0, TVN_GETDISPINFOW};
        info.item.mask = mask;
        info.item.hItem = node->Item;
        info.item.iImage = info.item.iSelectedImage = -2;
        if (withParam) info.item.lParam = reinterpret_cast<LPARAM>(node);
        SendMessageW(form.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        return info.item;
    }

    TForm form{nullptr};
    TLazyTree* tree;
    TTreeNode* node;
    ImageHandlers handlers;
};

// Each asked field comes from its virtual operation and event, once per
// request; a field not asked is left alone. The node is found through the
// item's handle when the request carries no parameter.
TEST_F(TreeViewImages, EachRequestAsksOnceForWhatItWants) {
    const struct {
        UINT Mask;
        bool WithParam;
        int Image, Selected;
    } cases[] = {
        {TVIF_IMAGE, true, 4, -2},
        {TVIF_SELECTEDIMAGE, true, -2, 7},
        {TVIF_IMAGE | TVIF_SELECTEDIMAGE, true, 4, 7},
        {TVIF_IMAGE | TVIF_SELECTEDIMAGE, false, 4, 7},
    };
    for (const auto& c : cases) {
        tree->imageCalls = tree->selectedCalls = handlers.images = handlers.selected = 0;
        const TVITEMW answer = Ask(c.Mask, c.WithParam);
        const int imageWanted = (c.Mask & TVIF_IMAGE) ? 1 : 0, selectedWanted = (c.Mask & TVIF_SELECTEDIMAGE) ? 1 : 0;
        EXPECT_EQ(answer.iImage, c.Image) << c.Mask << c.WithParam;
        EXPECT_EQ(answer.iSelectedImage, c.Selected) << c.Mask << c.WithParam;
        EXPECT_EQ(tree->imageCalls, imageWanted);
        EXPECT_EQ(handlers.images, imageWanted);
        EXPECT_EQ(tree->selectedCalls, selectedWanted);
        EXPECT_EQ(handlers.selected, selectedWanted);
    }
}

// A node inserted without an image is a callback item: the window's own
// read of it asks the node.
TEST_F(TreeViewImages, TheWindowAsksForACallbackItemsImage) {
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = node->Item;
    ASSERT_TRUE(TreeView_GetItem(tree->Handle(), &item));
    EXPECT_EQ(item.iImage, 4);
    EXPECT_EQ(item.iSelectedImage, 7);
    EXPECT_EQ(handlers.images, 1);
}

}  // namespace
}  // namespace kf
