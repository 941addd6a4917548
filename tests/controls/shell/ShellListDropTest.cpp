#include <gtest/gtest.h>

#include <map>
#include <set>

#include "controls/ShellControls.h"
#include "tests/controls/shell/RecordingDropTarget.h"
#include "tests/engine/TestFiles.h"
#include "ui/Form.h"

using namespace kf;
using namespace kf::test;

namespace {

// A shell list whose drop targets record what they are asked: "folder" for
// the shown folder's, the item's name for an item's.
class TRecordingList : public TPTShellList {
public:
    using TPTShellList::TPTShellList;
    std::vector<TCall> log;
    std::set<std::wstring> refused;
    std::function<void()> duringDrag;
    bool record = true;  // false: the shell's own targets

protected:
    HRESULT ItemDropTarget(LPCITEMIDLIST relative, ComPtr<IDropTarget>& target) override {
        if (!record) return TPTShellList::ItemDropTarget(relative, target);
        const std::wstring name =
            relative ? GetDisplayName(ShellFolder(), relative, TDisplayNameKind::InFolder) : L"folder";
        if (refused.count(name)) return E_FAIL;
        target.Attach(new TRecordingTarget(name, log, DROPEFFECT_COPY | DROPEFFECT_MOVE));
        return S_OK;
    }
    // The drag's own loop asks the source first: the test's steps run there,
    // while the list knows the drag as its own, and then the drag ends.
    ComPtr<IDropSource> CreateOleDropSource(DWORD) override {
        struct TSource : TDropSource_shlvtv {
            std::function<void()> steps;
            explicit TSource(std::function<void()> run) : TDropSource_shlvtv(MK_LBUTTON), steps(std::move(run)) {}
            STDMETHODIMP QueryContinueDrag(BOOL, DWORD) override {
                if (steps) std::exchange(steps, nullptr)();
                return DRAGDROP_S_CANCEL;
            }
        };
        ComPtr<IDropSource> source;
        source.Attach(new TSource(duringDrag));
        return source;
    }
};

class ShellListDrop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW((folder / L"docs").c_str(), nullptr));
        WriteBytes(folder / L"a.txt", "a");
        form.SetBounds(0, 0, 420, 300);
        list = new TRecordingList(&form);
        list->SetParent(&form);
        list->SetBounds(4, 4, 400, 250);
        list->OnOleDrag = TPTShOleDragEvent::Bind<&DragEvents::Drag>(&events);
        list->OnOleDrop = TPTShOleDragEvent::Bind<&DragEvents::Drop>(&events);
        list->OnOleDragStart = TPTShOleDragStartEvent::Bind<&DragEvents::Start>(&events);
        list->OnOleDragComplete = TPTShOleDragCompleteEvent::Bind<&DragEvents::Complete>(&events);
        form.Show();
        list->Folder().SetPath(folder.Path());
        ASSERT_EQ(list->ItemCount(), 2);
    }
    int IndexOf(const std::wstring& name) const {
        for (int i = 0; i < list->ItemCount(); ++i)
            if (list->ShListData(i)->DisplayName() == name) return i;
        return -1;
    }
    POINTL ItemPoint(const std::wstring& name) const {
        RECT icon{};
        icon.left = LVIR_ICON;
        SendMessageW(list->Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(IndexOf(name)),
                     reinterpret_cast<LPARAM>(&icon));
        return Screen({(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
    }
    POINTL EmptyPoint() const { return Screen({200, 200}); }
    POINTL Screen(POINT client) const {
        ClientToScreen(list->Handle(), &client);
        return {client.x, client.y};
    }
    ComPtr<IDataObject> OutsideFile(const std::wstring& path) {
        ComPtr<IDataObject> data = ShellFileData(path);
        EXPECT_TRUE(data);
        return data;
    }
    TempDir folder, elsewhere;
    TForm form{nullptr};
    TRecordingList* list = nullptr;
    DragEvents events;
};

constexpr DWORD All = AllDropEffects;

}  // namespace

// Each step asks the target under the point afresh (entered and left at
// once); the drop gives it the button held at drag-enter back.
TEST_F(ShellListDrop, EachStepGoesToTheShellTargetUnderThePointer) {
    WriteBytes(elsewhere / L"note.txt", "n");
    ComPtr<IDataObject> data = OutsideFile(elsewhere / L"note.txt");
    DWORD effect = All;
    EXPECT_EQ(list->DragEnter(data.Get(), MK_LBUTTON, ItemPoint(L"docs"), effect), S_OK);
    EXPECT_EQ(effect, DWORD{DROPEFFECT_COPY | DROPEFFECT_MOVE});
    EXPECT_EQ(list->DropHighlight(), IndexOf(L"docs"));
    EXPECT_TRUE(ListView_GetItemState(list->Handle(), IndexOf(L"docs"), LVIS_DROPHILITED));
    EXPECT_EQ(list->log, (std::vector<TCall>{{L"docs", L"DragEnter", MK_LBUTTON, All}, {L"docs", L"DragLeave"}}));
    EXPECT_EQ(list->log[0].Point.x, ItemPoint(L"docs").x);  // screen coordinates

    list->log.clear();
    effect = All;
    EXPECT_EQ(list->DragOver(MK_LBUTTON, EmptyPoint(), effect), S_OK);
    EXPECT_EQ(effect, DWORD{DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_SCROLL});
    EXPECT_EQ(list->DropHighlight(), -1);
    EXPECT_EQ(list->log, (std::vector<TCall>{{L"folder", L"DragEnter", MK_LBUTTON, All},
                                             {L"folder", L"DragOver", MK_LBUTTON, All},
                                             {L"folder", L"DragLeave"}}));

    // An item whose target cannot be had gives way to the folder's, unlit.
    list->refused = {L"a.txt"};
    list->log.clear();
    effect = All;
    list->DragOver(MK_LBUTTON, ItemPoint(L"a.txt"), effect);
    EXPECT_EQ(list->log.at(0).Target, L"folder");
    EXPECT_EQ(list->DropHighlight(), -1);

    list->refused.clear();
    list->log.clear();
    effect = All;
    EXPECT_EQ(list->Drop(data.Get(), 0, ItemPoint(L"a.txt"), effect), S_OK);
    EXPECT_EQ(list->log, (std::vector<TCall>{{L"a.txt", L"DragEnter", MK_LBUTTON, All},
                                             {L"a.txt", L"DragOver", MK_LBUTTON, All},
                                             {L"a.txt", L"Drop", MK_LBUTTON, All}}));
    EXPECT_EQ(list->DropHighlight(), -1);
    EXPECT_GE(events.drags, 3);
}

TEST_F(ShellListDrop, AFailingAnswerOfOnOleDropKeepsTheDropFromHappening) {
    ComPtr<IDataObject> data = OutsideFile(folder / L"a.txt");
    events.dropAnswer = E_ABORT;
    DWORD effect = All;
    list->DragEnter(data.Get(), MK_LBUTTON, ItemPoint(L"docs"), effect);
    list->log.clear();
    effect = All;
    EXPECT_EQ(list->Drop(data.Get(), 0, ItemPoint(L"docs"), effect), E_ABORT);
    EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE});
    ASSERT_EQ(list->log.size(), 3u);
    EXPECT_EQ(list->log.back().Method, L"DragLeave");
}

// Over its own empty space a drag from the list drops nothing with the left
// button; with the right one the folder is offered a copy, never a move.
TEST_F(ShellListDrop, ADragOfItsOwnItemsOverItsEmptySpace) {
    ComPtr<IDataObject> data = OutsideFile(folder / L"a.txt");
    struct Case {
        DWORD button, enterEffect;
        std::vector<TCall> dropCalls;
        DWORD dropEffect;
    };
    const Case cases[] = {
        {MK_LBUTTON, DROPEFFECT_NONE, {}, DROPEFFECT_NONE},
        {MK_RBUTTON,
         DROPEFFECT_COPY,
         {{L"folder", L"DragEnter", MK_RBUTTON, All & ~DROPEFFECT_MOVE},
          {L"folder", L"DragOver", MK_RBUTTON, All & ~DROPEFFECT_MOVE},
          {L"folder", L"Drop", MK_RBUTTON, All & ~DROPEFFECT_MOVE}},
         DROPEFFECT_COPY},
    };
    SetCursorPos(0, 0);  // the drag's own loop finds no target there
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        list->SetItemIndex(IndexOf(L"a.txt"));
        DWORD entered = All, dropped = All;
        bool ran = false;
        list->duringDrag = [&] {
            ran = true;
            list->DragEnter(data.Get(), c.button, EmptyPoint(), entered);
            EXPECT_TRUE(list->log.empty());
            list->Drop(data.Get(), 0, EmptyPoint(), dropped);
        };
        list->log.clear();
        list->BeginOleDrag(c.button);
        ASSERT_TRUE(ran);
        EXPECT_EQ(entered, c.enterEffect);
        EXPECT_EQ(list->log, c.dropCalls);
        EXPECT_EQ(dropped, c.dropEffect);
    }
}

// A drag of the selection: the handler hears first of its button, its
// items and the effects they allow, while the list knows the drag as its
// own; then of how it ended.
TEST_F(ShellListDrop, ADragOutTellsItsStartAndItsEnd) {
    list->SetItemIndex(IndexOf(L"a.txt"));
    events.duringStart = [&] { EXPECT_TRUE(list->OleDragging()); };
    list->BeginOleDrag(MK_LBUTTON);
    EXPECT_EQ(events.starts, std::vector<TMouseButton>{TMouseButton::mbLeft});
    ASSERT_EQ(events.files.size(), 1u);
    EXPECT_TRUE(SameText(events.files[0], folder / L"a.txt")) << WideToUtf8(events.files[0]);
    EXPECT_EQ(events.offered, All);
    EXPECT_EQ(events.ends, (std::vector<std::pair<HRESULT, DWORD>>{{DRAGDROP_S_CANCEL, DROPEFFECT_NONE}}));
    EXPECT_FALSE(list->OleDragging());
}

TEST_F(ShellListDrop, TheWindowTakesDropsOnlyWithTheOption) {
    TRecordingTarget other(L"other", list->log, 0);
    EXPECT_EQ(RegisterDragDrop(list->Handle(), &other), DRAGDROP_E_ALREADYREGISTERED);
    list->SetOptions(list->Options() & ~ptsloOleDrop);
    EXPECT_EQ(RegisterDragDrop(list->Handle(), &other), S_OK);
    RevokeDragDrop(list->Handle());
    list->SetOptions(list->Options() | ptsloOleDrop);
    EXPECT_EQ(RegisterDragDrop(list->Handle(), &other), DRAGDROP_E_ALREADYREGISTERED);
}

// The shell's own drop target of a folder item. Wine's takes the data and
// answers success, but copies nothing (Windows copies the file).
TEST_F(ShellListDrop, TheShellsDropTargetOfAFolderItem) {
    WriteBytes(elsewhere / L"note.txt", "n");
    ComPtr<IDataObject> data = OutsideFile(elsewhere / L"note.txt");
    list->record = false;
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(list->DragEnter(data.Get(), MK_LBUTTON, ItemPoint(L"docs"), effect), S_OK);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(list->DragOver(MK_LBUTTON, ItemPoint(L"docs"), effect), S_OK);
    EXPECT_EQ(list->DropHighlight(), IndexOf(L"docs"));
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(list->Drop(data.Get(), 0, ItemPoint(L"docs"), effect), S_OK);
    EXPECT_EQ(list->DropHighlight(), -1);
    EXPECT_EQ(list->ItemCount(), 2);
    EXPECT_TRUE(FileExists(elsewhere / L"note.txt"));
    if (FileExists(folder / L"docs\\note.txt")) {
        EXPECT_EQ(ReadBytes(folder / L"docs\\note.txt"), "n");
    }
}
