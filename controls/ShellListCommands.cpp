// What the user does in the shell list: opening and going up, keys, the
// shell's context menu, rename in place, dragging items out, and the
// refresh after changes on disk.
#include <shlobj.h>
#include <windowsx.h>

#include "controls/ExplorerColors.h"
#include "controls/ShellControls.h"
#include "controls/ShellDataObjects.h"
#include "controls/ShellList.h"
#include "controls/ShellSendTo.h"
#include "controls/ShellTree.h"
#include "engine/core/Text.h"
#include "ui/DialogKey.h"

namespace kf {

namespace {

bool IsNetworkPath(const std::wstring& path) { return path.starts_with(L"\\\\"); }

}  // namespace

void ReportMenuHelp(const TPTShPopupHintEvent& event, TObject* sender, IContextMenu* menu, WPARAM selection) {
    if (event) event(sender, ShellMenuHelpText(menu, selection));
}

LRESULT TPTShellList::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MENUSELECT && activeContextMenu_)
        ReportMenuHelp(OnPopupHint, this, activeContextMenu_.Get(), wParam);
    if (LRESULT result; ForwardMenuMessage(activeContextMenu_.Get(), message, wParam, lParam, result)) return result;
    if (LRESULT result; HeaderMessage(message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_MENUSELECT:
        if (!activeContextMenu_) {
            // Another menu's entries have no help texts of the shell.
            const LRESULT result = TListView::WndProc(message, wParam, lParam);
            ReportMenuHelp(OnPopupHint, this, nullptr, wParam);
            return result;
        }
        break;
    case CN_NOTIFY: return Notify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_MOUSEWHEEL:
        ShellMouseWheel(*this, viewStyle_ == TPTShellViewStyle::svsList ? SB_HORZ : SB_VERT, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        if (KeyDown(static_cast<WORD>(wParam))) return 0;
        break;
    case WM_CHAR:
        if (CharTyped(static_cast<wchar_t>(wParam))) return 0;
        break;
    case WM_CONTEXTMENU:
        if (!InState(csDesigning) && !oleDragging_ && ItemIndex() >= 0) {
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (lParam == -1) {
                RECT icon{};
                icon.left = LVIR_ICON;
                int focused = ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED | LVNI_SELECTED);
                SendMessageW(Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(focused >= 0 ? focused : ItemIndex()),
                             reinterpret_cast<LPARAM>(&icon));
                point = {(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
            } else {
                ScreenToClient(Handle(), &point);
            }
            ShowItemContextMenu(point);
            return 0;
        }
        break;
    case WM_GETDLGCODE: {
        // Enter on a folder opens it rather than pressing the default button.
        LRESULT code = TListView::WndProc(message, wParam, lParam);
        TPTShListData* data = ShListData(ItemIndex());
        if (IsEnterKeyDown(lParam) && (ListView_GetEditControl(Handle()) || (data && data->IsFolder())))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case FolderChangedMessage: ChangeSeen(); return 0;
    case DeferredFillMessage:
        if (ItemCount() == 0) Populate();
        return 0;
    case WM_DESTROY:
        if (keepColumnWidths_) SaveColumnWidths();
        changes_.reset();
        SetDropRegistration(false);
        break;
    }
    return TListView::WndProc(message, wParam, lParam);
}

LRESULT TPTShellList::Notify(NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOW: GetDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(header)); return 0;
    case LVN_COLUMNCLICK: ColumnClicked(reinterpret_cast<NMLISTVIEW&>(header).iSubItem); return 0;
    case LVN_ITEMCHANGED: {
        auto& change = reinterpret_cast<NMLISTVIEW&>(header);
        if ((change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_SELECTED))
            OnItemChange(this, change.iItem, TItemChange::ctState);
        return 0;
    }
    case NM_CUSTOMDRAW: {
        auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
        LRESULT result = CDRF_DODEFAULT;
        TPTShListData* data = ShListData(static_cast<int>(draw.nmcd.dwItemSpec));
        AttributeCustomDraw(draw.nmcd, draw.clrText, [&] { return data ? data->Attributes() : 0; }, result);
        return result;
    }
    case NM_DBLCLK: OpenSelection(); return 0;
    case LVN_BEGINLABELEDITW: return BeginLabelEdit(reinterpret_cast<NMLVDISPINFOW&>(header).item.iItem) ? 0 : 1;
    case LVN_ENDLABELEDITW: EndLabelEdit(reinterpret_cast<NMLVDISPINFOW&>(header).item); return 0;
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG:
        if (options_ & ptsloOleDrag) BeginOleDrag(header.code == LVN_BEGINDRAG ? MK_LBUTTON : MK_RBUTTON);
        return 0;
    }
    return 0;
}

bool TPTShellList::KeyDown(WORD key) {
    if (ListView_GetEditControl(Handle()) || InState(csDesigning) || !(options_ & ptsloDefaultKeyHandling))
        return false;
    std::optional<TDefaultKey> action = FindDefaultKey(ShortCutOfKey(key));
    if (!action) return false;
    switch (*action) {
    case TDefaultKey::SelectAll: ListView_SetItemState(Handle(), -1, LVIS_SELECTED, LVIS_SELECTED); break;
    case TDefaultKey::Refresh: Populate(); break;
    case TDefaultKey::Copy: InvokeVerbOnSelection("copy"); break;
    case TDefaultKey::Cut: InvokeVerbOnSelection("cut"); break;
    case TDefaultKey::Paste:
        InvokeVerbOnFolder("paste");
        RefreshItems();
        break;
    case TDefaultKey::Rename: EditItem(ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED)); break;
    case TDefaultKey::Delete:
        InvokeVerbOnSelection("delete");
        RefreshItems();
        break;
    }
    return true;
}

bool TPTShellList::CharTyped(wchar_t key) {
    if (ListView_GetEditControl(Handle()) || InState(csDesigning) || !(options_ & ptsloDefaultKeyHandling))
        return false;
    if (key == L'\b') GoUp(1);
    else if (key == L'\r') OpenSelection();
    else return false;
    return true;
}

void TPTShellList::EditItem(int index) {
    if (index >= 0) ListView_EditLabel(Handle(), index);
}

// A cut marks its items dimmed until the next cut.
HRESULT TPTShellList::InvokeVerbOnSelection(std::string_view verb) {
    if (SameText(std::wstring(verb.begin(), verb.end()), L"cut")) {
        ListView_SetItemState(Handle(), -1, 0, LVIS_CUT);
        for (int index : SelectedIndexes())
            if (TPTShListData* data = ShListData(index); data && data->IsFileSystem())
                ListView_SetItemState(Handle(), index, LVIS_CUT, LVIS_CUT);
    }
    ComPtr<IContextMenu> menu;
    HRESULT result = GetSelectionUIObject(IID_IContextMenu, reinterpret_cast<void**>(menu.GetAddressOf()));
    if (FAILED(result)) return result;
    result = InvokeContextMenuVerb(OwnerWindow(), menu.Get(), verb);
    if (!IsNetworkPath(IdListToPath(folderIdList_.get()))) RefreshItems();
    return result;
}

// The shown folder's own menu, asked of its parent folder.
HRESULT TPTShellList::InvokeVerbOnFolder(std::string_view verb) {
    ComPtr<IContextMenu> menu;
    HRESULT result = GetItemUIObject(OwnerWindow(), folderIdList_.get(), IID_IContextMenu,
                                     reinterpret_cast<void**>(menu.GetAddressOf()));
    return FAILED(result) ? result : InvokeContextMenuVerb(OwnerWindow(), menu.Get(), verb);
}

HRESULT TPTShellList::GetSelectionUIObject(REFIID iid, void** object) {
    *object = nullptr;
    std::vector<LPCITEMIDLIST> items = SelectedIdLists();
    if (items.empty() || !shellFolder_) return E_FAIL;
    const HRESULT result =
        shellFolder_->GetUIObjectOf(OwnerWindow(), static_cast<UINT>(items.size()), items.data(), iid, nullptr, object);
    return SUCCEEDED(result) && !*object ? E_FAIL : result;
}

void TPTShellList::ShowItemContextMenu(POINT client) {
    TPopupMenu* menu = PopupMenu();
    OnItemContextMenu(this, ItemIndex(), client, menu);
    if (options_ & ptsloContextMenus) return ShowShellContextMenu(client);
    POINT screen = client;
    ClientToScreen(Handle(), &screen);
    if (menu) menu->Popup(screen.x, screen.y, Handle());
}

void TPTShellList::ShowShellContextMenu(POINT client) {
    ComPtr<IContextMenu> menu;
    if (FAILED(GetSelectionUIObject(IID_IContextMenu, reinterpret_cast<void**>(menu.GetAddressOf())))) return;
    const int focused = ItemIndex();
    TPTShListData* focusedData = ShListData(focused);
    UINT flags = CMF_EXPLORE;
    if (focusedData && !focusedData->GetPath().empty() && !ReadOnly()) flags |= CMF_CANRENAME;
    ClientToScreen(Handle(), &client);
    const std::optional<UINT> chosen =
        TrackShellContextMenu({Handle(), menu.Get(), flags, client}, activeContextMenu_, [&](HMENU& popup) {
            bool show = true;
            OnBeforeShellMenuPopup(this, popup, focused, static_cast<int>(FirstHandlerCommand), show);
            return show;
        });
    if (!chosen) return;
    const UINT id = *chosen;
    bool allowDefault = true;
    OnAfterShellMenuSelection(this, focused, static_cast<int>(id), allowDefault);
    if (!allowDefault) return;
    if (id == RenameCommand) {
        EditItem(ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED));
    } else if (id >= FirstShellCommand) {
        InvokeContextCommand(OwnerWindow(), menu.Get(), id - FirstShellCommand);
        if (!IsNetworkPath(IdListToPath(folderIdList_.get()))) RefreshItems();
    } else if (id >= FirstSendToCommand && id <= LastSendToCommand) {
        SendSelectionTo(static_cast<int>(id - FirstSendToCommand));
    }
}

void TPTShellList::SendSelectionTo(int index) {
    const auto& entries = SendToList();
    ComPtr<IDataObject> data = SelectionDataObject();
    if (index < 0 || static_cast<size_t>(index) >= entries.size() || !data) return;
    SendToTarget(entries[static_cast<size_t>(index)].FileName, data.Get());
}

ComPtr<IDataObject> TPTShellList::SelectionDataObject() {
    std::vector<LPCITEMIDLIST> items = SelectedIdLists();
    ComPtr<IDataObject> data;
    if (items.empty() || !shellFolder_) return data;
    std::vector<std::wstring> names;
    for (LPCITEMIDLIST item : items)
        names.push_back(GetDisplayName(shellFolder_.Get(), item, TDisplayNameKind::ForParsing));
    data.Attach(new TShellItemsDataObject(folderIdList_.get(), items, names));
    return data;
}

bool TPTShellList::BeginLabelEdit(int index) {
    TPTShListData* data = ShListData(index);
    if (!data) return !ReadOnly();
    if (ReadOnly() || InState(csDesigning) || !data->CanRename()) return false;
    if (HWND edit = ListView_GetEditControl(Handle()))
        SetWindowTextW(edit,
                       GetDisplayName(shellFolder_.Get(), data->RelativeIdList(), TDisplayNameKind::InFolderForEditing)
                           .c_str());
    return true;
}

// The shell renames the item; the list is read again once the shell's own
// change notices have passed, by a one-shot timer rather than a pause of
// the GUI thread. A rename the shell refuses shows the old name again.
void TPTShellList::EndLabelEdit(const LVITEMW& item) {
    TPTShListData* data = ShListData(item.iItem);
    if (!data || !item.pszText || !shellFolder_) return;
    std::wstring name = item.pszText;
    OnEditedW(this, item.iItem, name);
    LPITEMIDLIST renamed = nullptr;
    if (SUCCEEDED(shellFolder_->SetNameOf(OwnerWindow(), data->RelativeIdList(), name.c_str(), SHGDN_INFOLDER,
                                          &renamed)) &&
        renamed)
        data->SetRelativeIdList(TIdList(renamed));
    else if (renamed)
        CoTaskMemFree(renamed);
    ListView_RedrawItems(Handle(), item.iItem, item.iItem);
    refreshPending_ = false;
    renameTimer_->SetEnabled(false);
    renameTimer_->SetInterval(Delays.AfterRename);
    renameTimer_->SetEnabled(true);
}

void TPTShellList::RenameRefreshFired(TObject*) {
    renameTimer_->SetEnabled(false);
    RefreshItems();
}

void TPTShellList::GoUp(int levels) {
    if (options_ & ptsloDontChangeFolder) return;
    TPTIdListArray items(folder_.GetIdList());
    if (items.Count() == 0) return;
    TIdList up = levels < items.Count() ? items.GetAncestor(levels) : TIdList();
    if (linkedTree_) linkedTree_->CurrentFolder().SetIdList(up.get());
    else if (linkedCombo_ && !(linkedCombo_->Options() & ptscoDeferredFill)) linkedCombo_->GoUp(levels);
    else folder_.SetIdList(up.get());
}

void TPTShellList::NavigateTo(LPCITEMIDLIST absolute) {
    if (options_ & ptsloDontChangeFolder) return;
    TIdList target = CopyIdList(absolute);
    Clear();
    if (linkedTree_) linkedTree_->CurrentFolder().SetIdList(target.get());
    else if (linkedCombo_) linkedCombo_->GetFolder().SetIdList(target.get());
    else folder_.SetIdList(target.get());
}

void TPTShellList::OpenItem(int index) {
    FlushPendingRefresh();
    TPTShListData* data = ShListData(index);
    bool handled = false;
    if (!data) return OnDblClickOpen(this, handled);
    if (data->IsFolder()) return NavigateTo(data->AbsoluteIdList());
    if (data->IsLink()) {
        TIdList target;
        std::wstring folder = ShortcutFolderTarget(data->GetPath());
        if (!folder.empty() && SUCCEEDED(PathToIdList(folder, target))) return NavigateTo(target.get());
    }
    OnDblClickOpen(this, handled);
    if (!handled) RunDefaultCommand({data->RelativeIdList()});
}

void TPTShellList::OpenSelection() {
    FlushPendingRefresh();
    std::vector<LPCITEMIDLIST> items = SelectedIdLists();
    if (items.size() < 2) {
        if (ItemIndex() >= 0) OpenItem(ItemIndex());
        return;
    }
    bool handled = false;
    OnDblClickOpen(this, handled);
    if (!handled) RunDefaultCommand(items);
}

void TPTShellList::RunDefaultCommand(std::vector<LPCITEMIDLIST> items) {
    ComPtr<IContextMenu> menu;
    HMENU popup = nullptr;
    UINT flags = CMF_DEFAULTONLY | (GetKeyState(VK_SHIFT) < 0 ? CMF_EXTENDEDVERBS : 0);
    if (FAILED(BuildContextMenu(OwnerWindow(), shellFolder_.Get(), items, flags, FirstShellCommand, menu, popup)))
        return;
    if (std::optional<UINT> command = DefaultMenuCommand(popup, FirstShellCommand))
        InvokeContextCommand(OwnerWindow(), menu.Get(), *command);
    DestroyMenu(popup);
}

// A drag ends with its flag cleared whatever it did (a handler's exception
// included), so that clicks open items again; a fill asked for during the
// drag runs after it.
void TPTShellList::BeginOleDrag(DWORD button) {
    std::vector<LPCITEMIDLIST> items = SelectedIdLists();
    ComPtr<IDataObject> data = SelectionDataObject();
    if (!data) return;
    SFGAOF effects = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    if (FAILED(shellFolder_->GetAttributesOf(static_cast<UINT>(items.size()), items.data(), &effects))) effects = 0;
    DWORD allowed = effects & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    oleDragging_ = true;
    bool refresh = false;
    try {
        OnOleDragStart(this, DragButton(button), data.Get(), allowed);
        ComPtr<IDropSource> source = CreateOleDropSource(button);
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT result = DoDragDrop(data.Get(), source.Get(), allowed, &effect);
        refresh = result == DRAGDROP_S_DROP || refreshPending_;
        OnOleDragComplete(this, result, effect);
    } catch (...) {
        oleDragging_ = refreshPending_ = false;
        throw;
    }
    oleDragging_ = refreshPending_ = false;
    if (refresh) RefreshItems();
}

void TPTShellList::StartChangeNotification() {
    changeTimer_->SetEnabled(false);
    if (changes_) changes_->RemoveAllHandlers();
    else changes_ = std::make_unique<TChangeHandlerThread>(Handle(), FolderChangedMessage);
    const std::wstring path = IdListToPath(folderIdList_.get());
    if (!path.empty()) changes_->AddHandler(path, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, false);
}

// A burst of changes gives one refresh. Those during a drag from the list
// are not followed, nor those seen while the refresh after a rename is
// pending (the rename's own among them): that refresh reads them all.
void TPTShellList::ChangeSeen() {
    if (oleDragging_ || renameTimer_->Enabled()) return;
    changeTimer_->SetEnabled(false);
    changeTimer_->SetInterval(GetFocus() == Handle() ? Delays.Focused : Delays.Unfocused);
    changeTimer_->SetEnabled(true);
}

void TPTShellList::ChangeTimerFired(TObject*) {
    changeTimer_->SetEnabled(false);
    RefreshItems();
}

void TPTShellList::FlushPendingRefresh() {
    if (changeTimer_->Enabled()) ChangeTimerFired(changeTimer_);
}

}  // namespace kf
