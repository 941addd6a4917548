#include <gtest/gtest.h>

#include <set>

#include "controls/ShellControls.h"
#include "engine/core/PathText.h"
#include "tests/controls/shell/RecordingDropTarget.h"
#include "tests/engine/TestFiles.h"
#include "ui/Form.h"

using namespace kf;
using namespace kf::test;

namespace {

// A shell tree whose drop targets record what they are asked, by node text
// ("root" for the root's).
class TRecordingTree : public TPTShellTree {
public:
    using TPTShellTree::TPTShellTree;
    std::vector<TCall> log;
    std::set<std::wstring> refused;
    bool record = true;  // false: the shell's own targets

protected:
    HRESULT NodeDropTarget(TTreeNode& node, ComPtr<IDropTarget>& target) override {
        if (!record) return TPTShellTree::NodeDropTarget(node, target);
        if (refused.count(node.Text)) return E_FAIL;
        target.Attach(new TRecordingTarget(node.Parent ? node.Text : L"root", log, DROPEFFECT_COPY | DROPEFFECT_MOVE));
        return S_OK;
    }
    // Ends a drag out at once, whatever the real pointer does.
    ComPtr<IDropSource> CreateDropSource(DWORD button) override {
        struct TCancelling : TDropSource_shlvtv {
            using TDropSource_shlvtv::TDropSource_shlvtv;
            STDMETHODIMP QueryContinueDrag(BOOL, DWORD) override { return DRAGDROP_S_CANCEL; }
        };
        ComPtr<IDropSource> source;
        source.Attach(new TCancelling(button));
        return source;
    }
};

class ShellTreeDrop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, (folder / L"a").c_str(), nullptr), ERROR_SUCCESS);
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, (folder / L"b\\inner").c_str(), nullptr), ERROR_SUCCESS);
        WriteBytes(elsewhere / L"note.txt", "n");
        data = ShellFileData(elsewhere / L"note.txt");
        ASSERT_TRUE(data);
        form.SetBounds(0, 0, 360, 300);
        tree = new TRecordingTree(&form);
        tree->SetParent(&form);
        tree->SetBounds(4, 4, 340, 260);
        tree->OnOleDrag = TPTShOleDragEvent::Bind<&DragEvents::Drag>(&events);
        tree->OnOleDrop = TPTShOleDragEvent::Bind<&DragEvents::Drop>(&events);
        tree->OnOleDragStart = TPTShOleDragStartEvent::Bind<&DragEvents::Start>(&events);
        tree->OnOleDragComplete = TPTShOleDragCompleteEvent::Bind<&DragEvents::Complete>(&events);
        form.Show();
        tree->BaseFolder().SetPath(folder.Path());
        ASSERT_EQ(tree->Items().Count(), 1);
        tree->Expand(Root());
        ASSERT_EQ(Root().Children.size(), 2u);
    }
    TTreeNode& Root() { return tree->Items().Root(0); }
    TTreeNode& Node(const std::wstring& text) {
        for (const auto& child : Root().Children)
            if (child->Text == text) return *child;
        throw std::runtime_error("no node");
    }
    POINTL At(const TTreeNode& node) {
        const RECT text = tree->NodeTextRect(node);
        return {(text.left + text.right) / 2, (text.top + text.bottom) / 2};
    }
    POINTL EmptyPoint() {
        POINT client{150, 200};
        ClientToScreen(tree->Handle(), &client);
        return {client.x, client.y};
    }
    TempDir folder, elsewhere;
    ComPtr<IDataObject> data;
    TForm form{nullptr};
    TRecordingTree* tree = nullptr;
    DragEvents events;
};

constexpr DWORD CopyMove = DROPEFFECT_COPY | DROPEFFECT_MOVE;

}  // namespace

// Each step asks the target of the node under the point afresh (entered and
// left at once); entering on the root offers nothing, passing over it asks
// its target; the drop gives the button held at drag-enter back and reads
// the tree again.
TEST_F(ShellTreeDrop, EachStepGoesToTheShellTargetOfTheNodeUnderThePointer) {
    DWORD effect = AllDropEffects;
    EXPECT_EQ(tree->DragEnter(data.Get(), MK_LBUTTON, At(Node(L"a")), effect), S_OK);
    EXPECT_EQ(effect, CopyMove);
    EXPECT_EQ(tree->DropHighlight(), &Node(L"a"));
    EXPECT_EQ(TreeView_GetDropHilight(tree->Handle()), Node(L"a").Item);
    EXPECT_EQ(tree->log, (std::vector<TCall>{{L"a", L"DragEnter", MK_LBUTTON, AllDropEffects}, {L"a", L"DragLeave"}}));
    EXPECT_EQ(tree->log[0].Point.x, At(Node(L"a")).x);  // screen coordinates

    struct Case {
        const char* where;
        POINTL point;
        std::vector<TCall> calls;
        DWORD effect;
        TTreeNode* lit;
    };
    const Case overCases[] = {
        {"root",
         At(Root()),
         {{L"root", L"DragEnter", MK_LBUTTON, AllDropEffects},
          {L"root", L"DragOver", MK_LBUTTON, AllDropEffects},
          {L"root", L"DragLeave"}},
         CopyMove | DROPEFFECT_SCROLL,
         &Root()},
        {"empty space", EmptyPoint(), {}, DROPEFFECT_SCROLL, nullptr},
    };
    for (const Case& c : overCases) {
        SCOPED_TRACE(c.where);
        tree->log.clear();
        effect = AllDropEffects;
        EXPECT_EQ(tree->DragOver(MK_LBUTTON, c.point, effect), S_OK);
        EXPECT_EQ(tree->log, c.calls);
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(tree->DropHighlight(), c.lit);
    }

    tree->log.clear();
    effect = AllDropEffects;
    EXPECT_EQ(tree->DragEnter(data.Get(), MK_RBUTTON, At(Root()), effect), S_OK);
    EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE});
    EXPECT_TRUE(tree->log.empty());

    // A node whose target cannot be had takes nothing, but stays lit.
    tree->refused = {L"a"};
    effect = AllDropEffects;
    tree->DragOver(MK_RBUTTON, At(Node(L"a")), effect);
    EXPECT_EQ(effect, DWORD{DROPEFFECT_SCROLL});
    EXPECT_TRUE(tree->log.empty());
    tree->refused.clear();

    ASSERT_EQ(SHCreateDirectoryExW(nullptr, (folder / L"made").c_str(), nullptr), ERROR_SUCCESS);
    effect = AllDropEffects;
    EXPECT_EQ(tree->Drop(data.Get(), 0, At(Node(L"b")), effect), S_OK);
    EXPECT_EQ(tree->log, (std::vector<TCall>{{L"b", L"DragEnter", MK_RBUTTON, AllDropEffects},
                                             {L"b", L"DragOver", MK_RBUTTON, AllDropEffects},
                                             {L"b", L"Drop", MK_RBUTTON, AllDropEffects}}));
    EXPECT_EQ(effect, CopyMove);
    EXPECT_EQ(tree->DropHighlight(), nullptr);
    EXPECT_EQ(TreeView_GetDropHilight(tree->Handle()), nullptr);
    EXPECT_EQ(Root().Children.size(), 3u);  // read again
    EXPECT_GE(events.drags, 5);

    tree->DragLeave();
    EXPECT_EQ(tree->DropHighlight(), nullptr);
}

TEST_F(ShellTreeDrop, AFailingAnswerOfOnOleDropKeepsTheDropFromHappening) {
    events.dropAnswer = E_ABORT;
    DWORD effect = AllDropEffects;
    tree->DragEnter(data.Get(), MK_LBUTTON, At(Node(L"a")), effect);
    tree->log.clear();
    effect = AllDropEffects;
    EXPECT_EQ(tree->Drop(data.Get(), 0, At(Node(L"a")), effect), E_ABORT);
    EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE});
    ASSERT_EQ(tree->log.size(), 3u);
    EXPECT_EQ(tree->log.back().Method, L"DragLeave");
}

// Resting on a closed folder longer than the hover time opens it; passing
// over it does not.
TEST_F(ShellTreeDrop, RestingOnAClosedFolderOpensIt) {
    // The drag's clock is the test's, turned by hand: how loaded the machine
    // is decides nothing.
    static ULONGLONG clock = 1000;
    tree->DragClock = [] { return clock; };
    tree->DragHoverTime = 10;
    TTreeNode& b = Node(L"b");
    ASSERT_TRUE(b.HasChildren && b.Children.empty());
    DWORD effect = AllDropEffects;
    tree->DragEnter(data.Get(), MK_LBUTTON, At(Node(L"a")), effect);
    tree->DragOver(MK_LBUTTON, At(b), effect);
    tree->DragOver(MK_LBUTTON, At(b), effect);
    EXPECT_TRUE(b.Children.empty());
    clock += 30;
    tree->DragOver(MK_LBUTTON, At(Node(L"a")), effect);  // moved on: the clock starts again
    tree->DragOver(MK_LBUTTON, At(b), effect);
    EXPECT_TRUE(b.Children.empty());
    clock += 30;
    tree->DragOver(MK_LBUTTON, At(b), effect);
    ASSERT_EQ(b.Children.size(), 1u);
    EXPECT_EQ(b.Children[0]->Text, L"inner");
    EXPECT_TRUE(TreeView_GetItemState(tree->Handle(), b.Item, TVIS_EXPANDED) & TVIS_EXPANDED);
    tree->DragLeave();
}

// A drag of a node out of the tree: the handler hears first of its button,
// its item and the effects the item allows, while the node is lit as the
// drag's source; then of how it ended.
TEST_F(ShellTreeDrop, ADragOutTellsItsStartAndItsEnd) {
    TTreeNode& a = Node(L"a");
    events.duringStart = [&] { EXPECT_EQ(tree->DropHighlight(), &a); };
    tree->StartOleDrag(a, MK_RBUTTON);
    EXPECT_EQ(events.starts, std::vector<TMouseButton>{TMouseButton::mbRight});
    ASSERT_EQ(events.files.size(), 1u);
    EXPECT_TRUE(SameText(events.files[0], folder / L"a")) << WideToUtf8(events.files[0]);
    EXPECT_EQ(events.offered, AllDropEffects);
    EXPECT_EQ(events.ends, (std::vector<std::pair<HRESULT, DWORD>>{{DRAGDROP_S_CANCEL, DROPEFFECT_NONE}}));
    EXPECT_EQ(tree->DropHighlight(), nullptr);

    // The root is no item of a folder: no drag, nothing told.
    tree->StartOleDrag(Root(), MK_LBUTTON);
    EXPECT_EQ(events.starts.size(), 1u);
}

// Near the bottom edge a drag scrolls a line, at most one in the scroll
// interval.
TEST_F(ShellTreeDrop, ADragNearTheBottomEdgeScrollsALine) {
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, (folder / (L"n" + std::to_wstring(i))).c_str(), nullptr), ERROR_SUCCESS);
    tree->RefreshTree();
    ASSERT_GT(Root().Children.size(), 30u);
    RECT client;
    GetClientRect(tree->Handle(), &client);
    POINT edge{100, client.bottom - 5};
    ClientToScreen(tree->Handle(), &edge);
    DWORD effect = AllDropEffects;
    // No drag-enter: the last scroll lies long ago.
    tree->DragOver(MK_LBUTTON, {edge.x, edge.y}, effect);
    EXPECT_EQ(GetScrollPos(tree->Handle(), SB_VERT), 1);
    // However slowly a loaded machine takes the next step, it lies within.
    tree->DragScrollInterval = 600000;
    tree->DragOver(MK_LBUTTON, {edge.x, edge.y}, effect);
    EXPECT_EQ(GetScrollPos(tree->Handle(), SB_VERT), 1);
    tree->DragLeave();
}

TEST_F(ShellTreeDrop, TheWindowTakesDropsOnlyWithTheOption) {
    TRecordingTarget other(L"other", tree->log, 0);
    EXPECT_EQ(RegisterDragDrop(tree->Handle(), &other), DRAGDROP_E_ALREADYREGISTERED);
    tree->SetOptions(tree->Options() & ~ptstoOleDrop);
    EXPECT_EQ(RegisterDragDrop(tree->Handle(), &other), S_OK);
    RevokeDragDrop(tree->Handle());
    tree->SetOptions(tree->Options() | ptstoOleDrop);
    EXPECT_EQ(RegisterDragDrop(tree->Handle(), &other), DRAGDROP_E_ALREADYREGISTERED);
}

// The shell's own drop target of a folder node. Wine's takes the data and
// answers success, but copies nothing (Windows copies the file).
TEST_F(ShellTreeDrop, TheShellsDropTargetOfAFolderNode) {
    tree->record = false;
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(tree->DragEnter(data.Get(), MK_LBUTTON, At(Node(L"a")), effect), S_OK);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(tree->DragOver(MK_LBUTTON, At(Node(L"a")), effect), S_OK);
    EXPECT_EQ(tree->DropHighlight(), &Node(L"a"));
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(tree->Drop(data.Get(), 0, At(Node(L"a")), effect), S_OK);
    EXPECT_EQ(tree->DropHighlight(), nullptr);
    EXPECT_TRUE(FileExists(elsewhere / L"note.txt"));
    if (FileExists(folder / L"a\\note.txt")) {
        EXPECT_EQ(ReadBytes(folder / L"a\\note.txt"), "n");
    }
}
