#include <gtest/gtest.h>

#include <algorithm>

#include "controls/ShellControls.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/ShellLaunch.h"
#include "tests/MessagePumping.h"
#include "tests/controls/shell/HelpTextMenu.h"
#include "tests/engine/TestFiles.h"
#include "ui/Form.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

std::wstring LongPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    DWORD length = GetLongPathNameW(path.c_str(), buffer, MAX_PATH);
    return length ? std::wstring(buffer, length) : path;
}

void SetWriteTime(const std::wstring& path, int daysAgo) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= static_cast<ULONGLONG>(daysAgo) * 24 * 3600 * 10000000ULL;
    FILETIME when{time.LowPart, time.HighPart};
    SetFileTime(file, nullptr, nullptr, &when);
    CloseHandle(file);
}

struct Events : TObject {
    int fills = 0, menus = 0, menuItems = 0, chosen = -2, opened = 0;
    bool showMenu = true;
    void Filled(TObject*) { ++fills; }
    void BeforeMenu(TObject*, HMENU& menu, int, int nextId, bool& show) {
        ++menus;
        menuItems = GetMenuItemCount(menu);
        EXPECT_EQ(nextId, 100);
        show = showMenu;
        // The menu runs its own loop: a timer in it takes the picture and
        // closes it.
        if (show) SetTimer(nullptr, 0, 300, &Events::CloseMenu);
    }
    void AfterMenu(TObject*, int, int id, bool&) { chosen = id; }
    std::vector<std::wstring> edits, hints;
    // Notes the item's name and the name typed, and renames it "renamed.log".
    void Edited(TObject* sender, int index, std::wstring& name) {
        edits.push_back(static_cast<TPTShellList*>(sender)->ShListData(index)->DisplayName() + L" > " + name);
        name = L"renamed.log";
    }
    void Hint(TObject*, const std::wstring& text) { hints.push_back(text); }
    std::wstring vetoed;
    std::vector<std::wstring> asked, deleted;
    void AddItem(TObject* sender, IShellFolder* folder, LPCITEMIDLIST parent, LPCITEMIDLIST item, int, bool& allow) {
        EXPECT_EQ(CompareIdLists(parent, static_cast<TPTShellList*>(sender)->FolderIdList()), 0);
        asked.push_back(GetDisplayName(folder, item, TDisplayNameKind::InFolder));
        allow = asked.back() != vetoed;
    }
    void DeleteItem(TObject*, int, TPTShListData* data) { deleted.push_back(data->DisplayName()); }
    void DblClickOpen(TObject*, bool& handled) {
        ++opened;
        handled = true;
    }
    static void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        SaveScreenshot({0, 0, 640, 480}, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\shell-list-menu.png");
        EndMenu();
    }
};

// A shell list whose selection's context menu is the test's own when one
// is set.
class TMenuList : public TPTShellList {
public:
    using TPTShellList::TPTShellList;
    ComPtr<IContextMenu> menu;

protected:
    HRESULT GetSelectionUIObject(REFIID iid, void** object) override {
        if (!menu || iid != IID_IContextMenu) return TPTShellList::GetSelectionUIObject(iid, object);
        return menu->QueryInterface(iid, object);
    }
};

class ShellList : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW((folder / L"docs").c_str(), nullptr));
        WriteBytes(folder / L"big.txt", std::string(3000, 'x'));
        WriteBytes(folder / L"small.log", "tiny");
        WriteBytes(folder / L"other.dat", "not shown");
        WriteBytes(folder / L"docs\\inner.txt", "inside");
        SetWriteTime(folder / L"big.txt", 3);
        SetWriteTime(folder / L"small.log", 1);
        form.SetBounds(0, 0, 520, 300);
        list = new TMenuList(&form);
        list->SetParent(&form);
        list->SetBounds(4, 4, 500, 250);
        list->Delays = {100, 100, 50};
        list->OnFillComplete = TNotifyEvent::Bind<&Events::Filled>(&events);
        list->OnBeforeShellMenuPopup = TPTShBeforeShellMenuPopupEvent::Bind<&Events::BeforeMenu>(&events);
        list->OnAfterShellMenuSelection = TPTShAfterShellMenuSelectionEvent::Bind<&Events::AfterMenu>(&events);
        form.Show();
        list->SetFileFilter(L"*.txt;*.log");
        list->Folder().SetPath(folder.Path());
    }
    // Selects Item, types Name into its F2 edit and ends it with Enter,
    // the fills counted from there; false when no edit came.
    bool RenameByF2(const wchar_t* item, const wchar_t* name) {
        Select(item);
        SendMessageW(list->Handle(), WM_KEYDOWN, VK_F2, 0);
        HWND edit = ListView_GetEditControl(list->Handle());
        if (!edit) return false;
        SetWindowTextW(edit, name);
        events.fills = 0;
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        return true;
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (int i = 0; i < list->ItemCount(); ++i) names.push_back(list->ShListData(i)->DisplayName());
        return names;
    }
    int IndexOf(const std::wstring& name) const {
        std::vector<std::wstring> names = Names();
        auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }
    std::wstring ColumnCaption(int column) const {
        wchar_t text[64] = {};
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT;
        info.pszText = text;
        info.cchTextMax = 64;
        SendMessageW(list->Handle(), LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
        return text;
    }
    std::wstring CellText(int item, int column) const {
        wchar_t text[128] = {};
        ListView_GetItemText(list->Handle(), item, column, text, 128);
        return text;
    }
    void ClickColumn(int column) {
        NMLISTVIEW click{};
        click.hdr = {list->Handle(), static_cast<UINT_PTR>(GetDlgCtrlID(list->Handle())), LVN_COLUMNCLICK};
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageW(form.Handle(), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    }
    void Select(const std::wstring& name) { list->SetItemIndex(IndexOf(name)); }
    void Screenshot(const wchar_t* name) {
        RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SaveWindowScreenshot(form.Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + name);
    }
    TempDir folder;
    TForm form{nullptr};
    TMenuList* list = nullptr;
    Events events;
};

}  // namespace

TEST_F(ShellList, ShowsTheFoldersAndTheFilesThatMatchAMaskList) {
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"docs", L"big.txt", L"small.log"}));
    // The folder's own columns; the name column's caption is the system's.
    EXPECT_EQ(ColumnCaption(1), L"Size");
    EXPECT_EQ(ColumnCaption(2), L"Type");
    EXPECT_EQ(ColumnCaption(3), L"Modified");
    const int big = IndexOf(L"big.txt");
    EXPECT_EQ(CellText(big, 1), L"3 KB");
    EXPECT_FALSE(CellText(big, 2).empty());  // its type
    for (int i = 0; i < list->ItemCount(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        ListView_GetItem(list->Handle(), &item);
        EXPECT_GE(item.iImage, 0) << i;
    }
    EXPECT_TRUE(SameText(list->ItemPath(big), LongPath(folder / L"big.txt")));
    Screenshot(L"shell-list-report.png");

    list->SetShellViewStyle(TPTShellViewStyle::svsIcon);
    EXPECT_EQ(GetWindowLongPtrW(list->Handle(), GWL_STYLE) & LVS_TYPEMASK, LVS_ICON);
    EXPECT_EQ(list->ItemCount(), 3);
    Screenshot(L"shell-list-icons.png");

    list->SetFileFilter(L"");
    EXPECT_EQ(list->ItemCount(), 4);

    // The icon view has no column widths on screen: the next list must not
    // take zero widths from it and hide its names.
    auto* next = new TPTShellList(&form);
    next->SetParent(&form);
    next->Folder().SetPath(folder.Path());
    EXPECT_GT(ListView_GetColumnWidth(next->Handle(), 0), 0);
}

// Each click sorts by the folder's own order for that column: the first
// click ascending, a second one on the same column descending. (Wine's
// file-system folder orders its size and type columns by name.)
TEST_F(ShellList, ColumnClicksSortByTheFoldersOrderForEachColumn) {
    struct Case {
        int column, sortColumn;
        const wchar_t *first, *second;  // of the two files
    };
    const Case cases[] = {
        {0, -1, L"small.log", L"big.txt"},  // Name was sorted ascending
        {0, 1, L"big.txt", L"small.log"},
        {3, 4, L"big.txt", L"small.log"},  // Modified
        {3, -4, L"small.log", L"big.txt"},
    };
    EXPECT_EQ(list->SortColumn(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortColumn);
        ClickColumn(c.column);
        EXPECT_EQ(list->SortColumn(), c.sortColumn);
        EXPECT_LT(IndexOf(c.first), IndexOf(c.second));
        HDITEMW header{};
        header.mask = HDI_FORMAT;
        Header_GetItem(ListView_GetHeader(list->Handle()), c.column, &header);
        // The header's own arrow on comctl32 6.0, else one the list draws.
        EXPECT_TRUE(header.fmt & (c.sortColumn > 0 ? HDF_SORTUP : HDF_SORTDOWN) || header.fmt & HDF_OWNERDRAW);
    }
    Screenshot(L"shell-list-sorted.png");
}

TEST_F(ShellList, EnterOpensAFolderAndBackspaceGoesUp) {
    int changes = 0;
    struct Counter : TObject {
        int* count;
        void Changed(TObject*) { ++*count; }
    } counter;
    counter.count = &changes;
    list->OnFolderChanged = TNotifyEvent::Bind<&Counter::Changed>(&counter);
    Select(L"docs");
    SendMessageW(list->Handle(), WM_CHAR, VK_RETURN, 0);
    EXPECT_TRUE(SameText(list->Folder().GetPath(), IncludeTrailingBackslash(folder / L"docs")));
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"inner.txt"});
    SendMessageW(list->Handle(), WM_CHAR, VK_BACK, 0);
    EXPECT_TRUE(SameText(list->Folder().GetPath(), IncludeTrailingBackslash(folder.Path())));
    EXPECT_EQ(changes, 2);

    // A file's default command is the handler's to keep from running.
    list->OnDblClickOpen = TPTShDblClickOpenEvent::Bind<&Events::DblClickOpen>(&events);
    Select(L"big.txt");
    SendMessageW(list->Handle(), WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(events.opened, 1);
    EXPECT_TRUE(SameText(list->Folder().GetPath(), IncludeTrailingBackslash(folder.Path())));

    list->SetOptions(list->Options() | ptsloDontChangeFolder);
    SendMessageW(list->Handle(), WM_CHAR, VK_BACK, 0);
    EXPECT_TRUE(SameText(list->Folder().GetPath(), IncludeTrailingBackslash(folder.Path())));
}

// F2 edits the name in place; the shell renames the file to the name that
// OnEditedW leaves, and the list is read again by a timer, not a pause of
// the GUI thread.
TEST_F(ShellList, F2RenamesAnItemThroughTheShell) {
    list->OnEditedW = TPTLVEditedWEvent::Bind<&Events::Edited>(&events);
    ASSERT_TRUE(RenameByF2(L"small.log", L"typed.log"));
    EXPECT_EQ(events.fills, 0) << "read again at once, not by the timer";
    EXPECT_EQ(events.edits, std::vector<std::wstring>{L"small.log > typed.log"});
    EXPECT_TRUE(FileExists(folder / L"renamed.log"));
    EXPECT_FALSE(FileExists(folder / L"small.log"));
    EXPECT_TRUE(PumpMessagesUntil([&] { return events.fills > 0; }));
    EXPECT_GE(IndexOf(L"renamed.log"), 0);
    EXPECT_EQ(IndexOf(L"small.log"), -1);
}

// A rename the shell refuses (the name is taken) keeps the item, and the
// next change on disk, another program's, shows as any other.
TEST_F(ShellList, ARefusedRenameLeavesTheNextChangeShown) {
    ASSERT_TRUE(RenameByF2(L"small.log", L"big.txt"));
    EXPECT_TRUE(FileExists(folder / L"small.log"));
    ASSERT_TRUE(PumpMessagesUntil([&] { return events.fills > 0; }));  // read again after the rename
    ASSERT_EQ(ShellExecuteAndWait(L"cmd.exe", L"/c echo new> \"" + (folder / L"new.txt") + L"\"", false, true), 0);
    EXPECT_TRUE(PumpMessagesUntil([&] { return IndexOf(L"new.txt") >= 0; }));
}

TEST_F(ShellList, TheContextMenuOfAnItemComesFromTheShell) {
    Select(L"big.txt");
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageW(list->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->Handle()), -1);
    EXPECT_EQ(events.menus, 1);
    EXPECT_GT(events.menuItems, 0);
    EXPECT_EQ(events.chosen, 0);  // closed without a choice

    // A handler that cancels the menu keeps it from showing.
    events.showMenu = false;
    events.chosen = -2;
    SendMessageW(list->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->Handle()), -1);
    EXPECT_EQ(events.menus, 2);
    EXPECT_EQ(events.chosen, -2);
}

namespace {

// Notes the items the menu event is told of and gives it Give.
struct ItemMenus : TObject {
    std::vector<int> items;
    std::vector<std::wstring> clicked;
    TPopupMenu* give = nullptr;
    void Item(TObject*, int index, POINT&, TPopupMenu*& menu) {
        items.push_back(index);
        menu = give;
    }
    void Click(TObject* item) { clicked.push_back(static_cast<TMenuItem*>(item)->Caption()); }
};

}  // namespace

// The menu key on the selection: the per-item event is told of the focused
// item and may choose the popup menu, or none; with the shell's menus on,
// the shell's menu shows instead.
TEST_F(ShellList, TheItemMenuEventChoosesThePopupMenu) {
    ItemMenus menus;
    TPopupMenu own(nullptr);
    auto* item = new TMenuItem(&own);
    item->SetCaption(L"Mine");
    item->OnClick = TNotifyEvent::Bind<&ItemMenus::Click>(&menus);
    own.Items().Add(item);
    list->OnItemContextMenu = TPTItemContextMenuEvent::Bind<&ItemMenus::Item>(&menus);
    Select(L"big.txt");
    const int index = IndexOf(L"big.txt");
    const auto menuKey = [&] { SendMessageW(list->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->Handle()), -1); };

    list->SetOptions(list->Options() & ~ptsloContextMenus);
    menus.give = &own;
    {
        TMenuKeys keys{VK_DOWN, VK_RETURN};
        menuKey();
    }
    EXPECT_EQ(menus.clicked, std::vector<std::wstring>{L"Mine"});
    menus.give = nullptr;
    menuKey();  // no menu pops: nothing waits for a choice
    list->SetOptions(list->Options() | ptsloContextMenus);
    events.showMenu = false;
    menus.give = &own;
    menuKey();
    EXPECT_EQ(menus.items, (std::vector<int>{index, index, index}));
    EXPECT_EQ(menus.clicked, std::vector<std::wstring>{L"Mine"});
    EXPECT_EQ(events.menus, 1) << "the shell's menu, not the popup menu";
}

// The entry highlighted in the shell's menu is told with the help text of
// its command, the menu's closing with none; another menu's entries have
// none either. (Wine's shell menus have no help texts: a menu object of the
// test's own stands in for the shell's.)
TEST_F(ShellList, HighlightedMenuEntriesTellTheirHelpTexts) {
    list->menu.Attach(new THelpTextMenu);
    list->OnPopupHint = TPTShPopupHintEvent::Bind<&Events::Hint>(&events);
    list->OnBeforeShellMenuPopup = {};  // its timer would close the menu
    Select(L"big.txt");
    {
        TMenuKeys keys{VK_DOWN, VK_ESCAPE};
        SendMessageW(list->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->Handle()), -1);
    }
    EXPECT_EQ(events.hints, (std::vector<std::wstring>{THelpTextMenu::HelpTexts[0], L""}));

    events.hints.clear();
    SendMessageW(list->Handle(), WM_MENUSELECT, MAKEWPARAM(1000, MF_HILITE), 0);
    EXPECT_EQ(events.hints, std::vector<std::wstring>{L""});
}

// Changes close together are read in one refresh: within a second of each
// other here, which only a stalled machine stretches. A later change is a
// refresh of its own, so the count after it shows no refresh came between.
TEST_F(ShellList, ChangesOnDiskRefreshTheListOnceKeepingTheSelection) {
    list->Delays = {1000, 1000, 50};
    Select(L"big.txt");
    events.fills = 0;
    WriteBytes(folder / L"new.txt", "1");
    WriteBytes(folder / L"new2.log", "2");
    ASSERT_TRUE(DeleteFileW((folder / L"small.log").c_str()));
    EXPECT_TRUE(PumpMessagesUntil([&] { return IndexOf(L"new2.log") >= 0 && IndexOf(L"small.log") < 0; }));
    EXPECT_EQ(events.fills, 1);
    EXPECT_GE(IndexOf(L"new.txt"), 0);
    EXPECT_EQ(list->ItemIndex(), IndexOf(L"big.txt"));
    WriteBytes(folder / L"later.txt", "3");
    EXPECT_TRUE(PumpMessagesUntil([&] { return IndexOf(L"later.txt") >= 0; }));
    EXPECT_EQ(events.fills, 2) << "the list's own reading set off another refresh";
}

// A folder the system cannot list for the moment (here held open without
// sharing) is not taken for an empty one: the items and the selection stay.
TEST_F(ShellList, AFolderThatCannotBeListedForAMomentKeepsItsItems) {
    Select(L"big.txt");
    {
        UniqueHandle held(CreateFileW(folder.Path().c_str(), FILE_LIST_DIRECTORY, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(held);
        list->RefreshItems();
    }
    EXPECT_GE(IndexOf(L"small.log"), 0);
    EXPECT_EQ(list->ItemIndex(), IndexOf(L"big.txt"));
    EXPECT_GE(IndexOf(L"big.txt"), 0);
}

// A drag that ended leaves the list as before it: items open again.
TEST_F(ShellList, ADragThatEndedLeavesItemsOpening) {
    Select(L"docs");
    list->BeginOleDrag(MK_LBUTTON);
    EXPECT_FALSE(list->OleDragging());
    SendMessageW(list->Handle(), WM_CHAR, VK_RETURN, 0);
    EXPECT_TRUE(SameText(list->Folder().GetPath(), IncludeTrailingBackslash(folder / L"docs")));
}

// A handler keeps items out (it is not asked about those the filter left
// out) and hears of each item that goes, but not of a whole list cleared.
TEST_F(ShellList, AddItemVetoesItemsAndDeleteItemTellsOfEachThatGoes) {
    events.vetoed = L"small.log";
    list->OnAddItem = TPTShAddItemEvent::Bind<&Events::AddItem>(&events);
    list->OnDeleteItem = TPTShListDeleteItemEvent::Bind<&Events::DeleteItem>(&events);
    list->Populate();
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"docs", L"big.txt"}));
    std::sort(events.asked.begin(), events.asked.end());
    EXPECT_EQ(events.asked, (std::vector<std::wstring>{L"big.txt", L"docs", L"small.log"}));
    EXPECT_TRUE(events.deleted.empty());

    ASSERT_TRUE(DeleteFileW((folder / L"big.txt").c_str()));
    EXPECT_TRUE(PumpMessagesUntil([&] { return IndexOf(L"big.txt") < 0; }));
    EXPECT_EQ(events.deleted, (std::vector<std::wstring>{L"big.txt"}));
}
