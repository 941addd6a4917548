#include <gtest/gtest.h>

#include <shlobj.h>

#include "controls/DialogControls.h"
#include "controls/ShellControls.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "tests/controls/shell/DesktopPath.h"
#include "tests/engine/TestFiles.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/Form.h"
#include "ui/Reader.h"
#include "ui/UiError.h"
#include "ui/Writer.h"

using namespace kf;
using namespace kf::test;

namespace {

std::vector<uint8_t> IdListOf(const std::wstring& path) {
    TIdList list;
    if (FAILED(PathToIdList(path, list))) return {};
    auto bytes = IdListBytes(list.get());
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> StoredIdList(const std::vector<uint8_t>& list) {
    const auto size = static_cast<uint32_t>(list.size());
    std::vector<uint8_t> data{0, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    data.insert(data.end(), list.begin(), list.end());
    return data;
}

struct CountedLocator {
    TPTShellLocator locator;
    int changes = 0;
    CountedLocator() {
        locator.OnChange = [this] { ++changes; };
    }
};

}  // namespace

TEST(ShellLocator, PidlDataReadsAndWritesBack) {
    TempDir folder;
    const std::vector<uint8_t> list = IdListOf(folder.Path());
    ASSERT_GE(list.size(), 4u);
    const std::vector<uint8_t> stored = StoredIdList(list);
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        std::wstring path;
        std::vector<uint8_t> written;  // empty: no "Pidl" written
        int changes;
    } cases[] = {
        {"an ID list", stored, IncludeTrailingBackslash(folder.Path()), stored, 0},
        {"the desktop by length 0", {0, 0, 0, 0, 0}, DesktopPath(), {}, 1},
        {"the desktop by index", {1, 1}, DesktopPath(), {1, 1}, 0},
        {"any other mode byte is a special folder", {7, 1}, DesktopPath(), {1, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountedLocator place;
        place.locator.ReadPidl(c.data);
        EXPECT_TRUE(SameText(place.locator.GetPath(), c.path)) << testing::PrintToString(place.locator.GetPath());
        EXPECT_EQ(place.changes, c.changes);
        EXPECT_EQ(place.locator.HasPidl(), !c.written.empty());
        if (place.locator.HasPidl()) {
            EXPECT_EQ(place.locator.WritePidl(), std::string(c.written.begin(), c.written.end()));
        }
    }
}

TEST(ShellLocator, DamagedPidlDataIsAReadErrorAndKeepsThePlace) {
    std::vector<uint8_t> notAList = StoredIdList({9, 0, 1, 2});
    std::vector<uint8_t> shortOfItsLength = StoredIdList(IdListOf(L"C:\\"));
    shortOfItsLength.pop_back();
    const std::vector<uint8_t> cases[] = {{}, {1}, {0, 4, 0}, notAList, shortOfItsLength};
    for (const auto& data : cases) {
        CountedLocator place;
        place.locator.SetPath(L"C:\\");
        EXPECT_THROW(place.locator.ReadPidl(data), EReadError) << data.size();
        EXPECT_TRUE(SameText(place.locator.GetPath(), L"C:\\"));
    }
}

TEST(ShellLocator, ChangesRunOnlyWhenThePlaceDiffers) {
    TempDir folder;
    const std::vector<uint8_t> list = IdListOf(folder.Path());
    const auto* id = reinterpret_cast<LPCITEMIDLIST>(list.data());
    CountedLocator place;
    place.locator.SetIdList(CopyIdList(nullptr).get());  // the desktop already
    EXPECT_EQ(place.changes, 0);
    place.locator.SetIdList(id);
    place.locator.SetIdList(id);
    EXPECT_EQ(place.changes, 1);
    place.locator.SetPath(folder / L"missing\\deeper");  // unknown: the desktop
    EXPECT_EQ(place.changes, 2);
    EXPECT_TRUE(SameText(place.locator.GetPath(), DesktopPath()));

    // The same folder named by index and then by its list is a change of mode.
    place.locator.ReadPidl(std::vector<uint8_t>{1, 1});
    place.locator.SetIdList(nullptr);
    EXPECT_EQ(place.changes, 3);

    CountedLocator special, other;
    special.locator.ReadPidl(std::vector<uint8_t>{1, 6});
    other.locator.ReadPidl(std::vector<uint8_t>{1, 6});
    special.locator.Assign(other.locator);
    EXPECT_EQ(special.changes, 0);
    special.locator.Assign(place.locator);
    EXPECT_EQ(special.changes, 1);
    EXPECT_TRUE(special.locator.IsSame(place.locator));
}

// The controls' places go into form files as they were read: an ID list, a
// special folder by index, and nothing for the desktop held as a list.
TEST(ShellLocator, FormFilesKeepThePlacesOfTheShellControls) {
    RegisterDialogControlClasses();
    TempDir folder;
    TForm form(nullptr);
    form.SetName(L"Root");
    auto* list = new TPTShellList(&form);
    list->SetName(L"List");
    list->Folder().SetPath(folder.Path());
    auto* special = new TPTShellList(&form);
    special->SetName(L"Special");
    special->Folder().ReadPidl(std::vector<uint8_t>{7, 1});
    auto* tree = new TPTShellTree(&form);
    tree->SetName(L"Tree");

    const std::wstring text = ComponentToText(form);
    EXPECT_EQ(text.find(L"BaseFolder.Pidl"), std::wstring::npos) << text;

    TForm copy(nullptr);
    const std::string stream = ComponentToBinary(form);
    TReader reader(Bytes(stream));
    reader.ReadRootComponent(copy);
    auto& copied = static_cast<TPTShellList*>(copy.FindComponent(L"List"))->Folder();
    EXPECT_EQ(copied.Mode(), TPTShellLocator::TMode::IdList);
    EXPECT_TRUE(SameText(copied.GetPath(), IncludeTrailingBackslash(folder.Path())));
    auto& copiedSpecial = static_cast<TPTShellList*>(copy.FindComponent(L"Special"))->Folder();
    EXPECT_EQ(copiedSpecial.Mode(), TPTShellLocator::TMode::SpecialFolder);
    EXPECT_EQ(copiedSpecial.SpecialFolder(), 1);
    EXPECT_TRUE(static_cast<TPTShellTree*>(copy.FindComponent(L"Tree"))->BaseFolder().IsSame(tree->BaseFolder()));
}

// The options go into form files as the sets they are, and come back.
TEST(ShellControlsOptions, FormFilesKeepTheOptionsAsSets) {
    RegisterDialogControlClasses();
    const std::string stream = Binary(
        L"object Root: TForm\n"
        L"  object List: TPTShellList\n"
        L"    Options = [ptsloContextMenus, ptsloOleDrop]\n"
        L"  end\n"
        L"  object Tree: TPTShellTree\n"
        L"    Options = [ptstoAutoFill, ptstoShowHidden, ptstoIconOverlays]\n"
        L"  end\n"
        L"end\n");
    TForm form(nullptr);
    TReader reader(Bytes(stream));
    reader.ReadRootComponent(form);
    auto* list = static_cast<TPTShellList*>(form.FindComponent(L"List"));
    auto* tree = static_cast<TPTShellTree*>(form.FindComponent(L"Tree"));
    EXPECT_EQ(list->Options(), ptsloContextMenus | ptsloOleDrop);
    EXPECT_EQ(tree->Options(), ptstoAutoFill | ptstoShowHidden | ptstoIconOverlays);
    const std::wstring text = ComponentToText(form);
    EXPECT_NE(text.find(L"Options = [ptsloContextMenus, ptsloOleDrop]"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"Options = [ptstoAutoFill, ptstoShowHidden, ptstoIconOverlays]"), std::wstring::npos);
}

namespace {

// The page of the events fixture: it publishes the handlers the file binds,
// and notes what they are told.
class TShellEventsPage : public TForm {
    KF_CLASS_INFO
public:
    using TForm::TForm;
    std::vector<std::wstring> told;
    void TreeInsertItem(TObject*, TTreeNode* node) { told.push_back(L"inserted " + node->Text); }
    void ShellPopupHint(TObject*, const std::wstring& hint) { told.push_back(L"hint " + hint); }
    void TreeEditedW(TObject*, TTreeNode*, std::wstring&) {}
    void ListEditedW(TObject*, int, std::wstring&) {}
    void ShellOleDragStart(TObject*, TMouseButton, IDataObject*, DWORD&) {}
    void ShellOleDragComplete(TObject*, HRESULT, DWORD) {}
    void TreeNodeContextMenu(TObject*, TTreeNode*, POINT&, TPopupMenu*&) {}
    void TreeBeforeShellMenu(TObject*, HMENU&, TTreeNode*, int, bool&) {}
    void TreeAfterShellMenu(TObject*, TTreeNode*, int, bool&) {}
    void ListItemContextMenu(TObject*, int, POINT&, TPopupMenu*&) {}
};

}  // namespace

const TClassInfo& TShellEventsPage::StaticClassInfo() {
    using P = TShellEventsPage;
    static const TMethodInfo methods[] = {
        PublishedMethod<TPTShTreeInsertItemEvent, &P::TreeInsertItem>(L"TreeInsertItem"),
        PublishedMethod<TPTShPopupHintEvent, &P::ShellPopupHint>(L"ShellPopupHint"),
        PublishedMethod<TPTTVEditedWEvent, &P::TreeEditedW>(L"TreeEditedW"),
        PublishedMethod<TPTLVEditedWEvent, &P::ListEditedW>(L"ListEditedW"),
        PublishedMethod<TPTShOleDragStartEvent, &P::ShellOleDragStart>(L"ShellOleDragStart"),
        PublishedMethod<TPTShOleDragCompleteEvent, &P::ShellOleDragComplete>(L"ShellOleDragComplete"),
        PublishedMethod<TPTNodeContextMenuEvent, &P::TreeNodeContextMenu>(L"TreeNodeContextMenu"),
        PublishedMethod<TPTShTreeBeforeShellMenuPopupEvent, &P::TreeBeforeShellMenu>(L"TreeBeforeShellMenu"),
        PublishedMethod<TPTShTreeAfterShellMenuSelectionEvent, &P::TreeAfterShellMenu>(L"TreeAfterShellMenu"),
        PublishedMethod<TPTItemContextMenuEvent, &P::ListItemContextMenu>(L"ListItemContextMenu"),
    };
    static const TClassInfo info{L"TShellEventsPage", &TForm::StaticClassInfo(), &Construct<P>, {}, {}, methods};
    return info;
}

// A page file binds the tree's and the list's events to the page's handlers
// and sets the tree's check boxes; the controls then hear them, and the file
// is written back as read.
TEST(ShellControlsEvents, APageFileSetsThemAndTheyWriteBackAsRead) {
    RegisterDialogControlClasses();
    TShellEventsPage page(nullptr);
    const std::string stream =
        Binary(Utf8ToWide(ReadBytes(std::wstring(KF_SOURCE_FIXTURES) + L"\\forms\\shell-events.txt")));
    TReader(Bytes(stream)).ReadRootComponent(page);
    auto& tree = dynamic_cast<TPTShellTree&>(*page.FindComponent(L"Tree"));
    auto& list = dynamic_cast<TPTShellList&>(*page.FindComponent(L"List"));
    EXPECT_TRUE(tree.OnInsertItem && tree.OnPopupHint && tree.OnEditedW && tree.OnOleDragStart &&
                tree.OnOleDragComplete && tree.OnNodeContextMenu && tree.OnBeforeShellMenuPopup &&
                tree.OnAfterShellMenuSelection);
    EXPECT_TRUE(tree.Checkboxes());
    EXPECT_TRUE(list.OnPopupHint && list.OnEditedW && list.OnOleDragStart && list.OnOleDragComplete &&
                list.OnItemContextMenu);
    SendMessageW(list.Handle(), WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(page.told, std::vector<std::wstring>{L"hint "});

    const std::wstring written = ComponentToText(page);
    for (const wchar_t* line : {L"OnInsertItem = TreeInsertItem", L"OnEditedW = ListEditedW",
                                L"OnOleDragComplete = ShellOleDragComplete", L"Checkboxes = True",
                                L"OnNodeContextMenu = TreeNodeContextMenu",
                                L"OnAfterShellMenuSelection = TreeAfterShellMenu"})
        EXPECT_NE(written.find(line), std::wstring::npos) << WideToUtf8(line) << WideToUtf8(written);
    TShellEventsPage again(nullptr);
    TReader(Bytes(Binary(written))).ReadRootComponent(again);
    const auto body = [](const std::wstring& text) { return text.substr(text.find(L'\n')); };
    EXPECT_EQ(body(ComponentToText(again)), body(written));
}
