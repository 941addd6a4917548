// What the user does in the shell tree: the shell's context menu of a
// node, the default keys, renaming a folder in place and dragging it out.
#include <windowsx.h>

#include "controls/ExplorerColors.h"
#include "controls/ShellControls.h"
#include "controls/ShellDataObjects.h"
#include "controls/ShellSendTo.h"
#include "controls/ShellServices.h"
#include "controls/ShellTree.h"
#include "engine/platform/OleError.h"

namespace kf {

bool TPTShellTree::Interaction(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_MENUSELECT && activeContextMenu_)
        ReportMenuHelp(OnPopupHint, this, activeContextMenu_.Get(), wParam);
    if (ForwardMenuMessage(activeContextMenu_.Get(), message, wParam, lParam, result)) return true;
    result = 0;
    switch (message) {
    case CN_NOTIFY: {
        auto* notice = reinterpret_cast<NMTREEVIEWW*>(lParam);
        auto* edit = reinterpret_cast<NMTVDISPINFOW*>(lParam);
        switch (notice->hdr.code) {
        case NM_RCLICK: {
            DWORD at = GetMessagePos();
            POINT client{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
            ScreenToClient(Handle(), &client);
            TTreeNode* node = NodeAt(client);
            if (!node || InState(csDesigning)) return false;
            ShowNodeContextMenu(*node, client);
            result = 1;
            return true;
        }
        case NM_CUSTOMDRAW: {
            auto& draw = *reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
            return AttributeCustomDraw(draw.nmcd, draw.clrText, [&] { return NodeAttributes(draw.nmcd.lItemlParam); },
                                       result);
        }
        case TVN_BEGINLABELEDITW:
            result = BeginLabelEdit(reinterpret_cast<TTreeNode*>(edit->item.lParam)) ? 0 : 1;
            return true;
        case TVN_ENDLABELEDITW:
            EndLabelEdit(reinterpret_cast<TTreeNode*>(edit->item.lParam), edit->item.pszText);
            return true;
        case TVN_BEGINDRAGW:
        case TVN_BEGINRDRAGW:
            if (!(options_ & ptstoOleDrag) || !notice->itemNew.lParam) return false;
            StartOleDrag(*reinterpret_cast<TTreeNode*>(notice->itemNew.lParam),
                         notice->hdr.code == TVN_BEGINDRAGW ? MK_LBUTTON : MK_RBUTTON);
            return true;
        }
        return false;
    }
    case WM_CONTEXTMENU:
        if (lParam != -1 || !Selected() || InState(csDesigning)) return false;
        if (RECT text = NodeTextRect(*Selected()); !IsRectEmpty(&text))
            ShowNodeContextMenu(*Selected(), {(text.left + text.right) / 2, (text.top + text.bottom) / 2});
        return true;
    case WM_KEYDOWN: return KeyDown(static_cast<WORD>(wParam));
    }
    return false;
}

TTreeNode* TPTShellTree::NodeAt(POINT client) {
    TVHITTESTINFO hit{};
    hit.pt = client;
    HTREEITEM item = TreeView_HitTest(Handle(), &hit);
    if (!item || !(hit.flags & TVHT_ONITEM)) return nullptr;
    TVITEMW query{};
    query.mask = TVIF_PARAM;
    query.hItem = item;
    TreeView_GetItem(Handle(), &query);
    return reinterpret_cast<TTreeNode*>(query.lParam);
}

SFGAOF TPTShellTree::NodeAttributes(LPARAM itemParam) {
    auto* node = reinterpret_cast<TTreeNode*>(itemParam);
    TPTShTreeData* data = node ? ShTreeData(*node) : nullptr;
    IShellFolder* parent = data ? data->ParentFolder() : nullptr;
    SFGAOF attributes = SFGAO_COMPRESSED | SFGAO_ENCRYPTED;
    LPCITEMIDLIST item = data ? data->RelativeIdList() : nullptr;
    return parent && SUCCEEDED(parent->GetAttributesOf(1, &item, &attributes)) ? attributes : 0;
}

void TPTShellTree::EndBusy() {
    busy_ = false;
    if (!refreshPending_) return;
    refreshPending_ = false;
    RefreshTree();
}

HRESULT TPTShellTree::NodeContextMenu(TTreeNode& node, ComPtr<IContextMenu>& menu) {
    TPTShTreeData* data = ShTreeData(node);
    IShellFolder* parent = data && node.Parent ? data->ParentFolder() : nullptr;
    if (!parent) return E_FAIL;
    LPCITEMIDLIST item = data->RelativeIdList();
    const HRESULT result = parent->GetUIObjectOf(TopFormHandle(Handle()), 1, &item, IID_IContextMenu, nullptr,
                                                 reinterpret_cast<void**>(menu.ReleaseAndGetAddressOf()));
    return SUCCEEDED(result) && !menu ? E_FAIL : result;
}

void TPTShellTree::ShowNodeContextMenu(TTreeNode& node, POINT client) {
    TPopupMenu* menu = PopupMenu();
    OnNodeContextMenu(this, &node, client, menu);
    POINT screen = client;
    ClientToScreen(Handle(), &screen);
    if (options_ & ptstoContextMenus) {
        ShowShellContextMenu(node, screen);
        return;
    }
    if (menu) menu->Popup(screen.x, screen.y, Handle());
}

void TPTShellTree::ShowShellContextMenu(TTreeNode& node, POINT screen) {
    TPTShTreeData* data = ShTreeData(node);
    ComPtr<IContextMenu> menu;
    if (!data || !node.Parent || IdListSize(data->AbsoluteIdList()) <= 2 || FAILED(NodeContextMenu(node, menu)))
        return;
    UINT flags = CMF_EXPLORE | (ReadOnly() ? 0 : CMF_CANRENAME);
    busy_ = true;
    std::optional<UINT> chosen;
    try {
        chosen = TrackShellContextMenu({Handle(), menu.Get(), flags, screen}, activeContextMenu_, [&](HMENU& popup) {
            bool show = true;
            OnBeforeShellMenuPopup(this, popup, &node, static_cast<int>(FirstHandlerCommand), show);
            return show;
        });
    } catch (...) {
        EndBusy();
        throw;
    }
    busy_ = false;
    bool allowDefault = true;
    if (chosen) OnAfterShellMenuSelection(this, &node, static_cast<int>(*chosen), allowDefault);
    if (chosen && allowDefault && *chosen == RenameCommand) {
        TreeView_EditLabel(Handle(), node.Item);
    } else if (chosen && allowDefault && *chosen >= FirstShellCommand) {
        InvokeContextCommand(TopFormHandle(Handle()), menu.Get(), *chosen - FirstShellCommand);
        refreshPending_ = true;
    } else if (chosen && allowDefault && *chosen >= FirstSendToCommand && *chosen <= LastSendToCommand) {
        SendToItem(node, static_cast<int>(*chosen - FirstSendToCommand));
    }
    EndBusy();
}

ComPtr<IDataObject> TPTShellTree::NodeDataObject(TTreeNode& node) {
    TPTShTreeData* data = ShTreeData(node);
    TPTShTreeData* parent = node.Parent ? ShTreeData(*node.Parent) : nullptr;
    ComPtr<IDataObject> object;
    if (data && parent && data->ParentFolder())
        object.Attach(new TShellItemsDataObject(parent->AbsoluteIdList(), {data->RelativeIdList()}, {data->Path()}));
    return object;
}

void TPTShellTree::SendToItem(TTreeNode& node, int index) {
    const auto& entries = SendToList();
    ComPtr<IDataObject> object = NodeDataObject(node);
    if (index < 0 || static_cast<size_t>(index) >= entries.size() || !object) return;
    SendToTarget(entries[static_cast<size_t>(index)].FileName, object.Get());
}

HRESULT TPTShellTree::InvokeVerb(TTreeNode& node, std::string_view verb) {
    TPTShTreeData* data = ShTreeData(node);
    if (!data || !node.Parent || !data->ParentFolder()) return S_FALSE;
    ComPtr<IContextMenu> menu;
    HRESULT result = NodeContextMenu(node, menu);
    if (FAILED(result)) throw EOleSysError(result);
    result = InvokeContextMenuVerb(TopFormHandle(Handle()), menu.Get(), verb);
    RefreshTree();
    return result;
}

bool TPTShellTree::KeyDown(WORD key) {
    if (TreeView_GetEditControl(Handle()) || InState(csDesigning) || !(options_ & ptstoDefaultKeyHandling))
        return false;
    std::optional<TDefaultKey> action = FindDefaultKey(ShortCutOfKey(key));
    TTreeNode* node = Selected();
    if (!action || *action == TDefaultKey::SelectAll) return false;
    switch (*action) {
    case TDefaultKey::Rename:
        if (node) TreeView_EditLabel(Handle(), node->Item);
        break;
    case TDefaultKey::Refresh: RefreshTree(); break;
    case TDefaultKey::Copy:
        if (node) InvokeVerb(*node, "copy");
        break;
    case TDefaultKey::Cut:
        if (node) InvokeVerb(*node, "cut");
        break;
    case TDefaultKey::Paste:
        if (node) InvokeVerb(*node, "paste");
        break;
    case TDefaultKey::Delete:
        if (node) InvokeVerb(*node, "delete");
        break;
    case TDefaultKey::SelectAll: break;
    }
    return true;
}

bool TPTShellTree::BeginLabelEdit(TTreeNode* node) {
    TPTShTreeData* data = node ? ShTreeData(*node) : nullptr;
    if (!data) return !ReadOnly();
    if (ReadOnly() || InState(csDesigning) || !data->CanRename()) return false;
    if (HWND edit = TreeView_GetEditControl(Handle()))
        SetWindowTextW(edit, GetDisplayName(data->ParentFolder(), data->RelativeIdList(),
                                            TDisplayNameKind::InFolderForEditing)
                                 .c_str());
    return true;
}

// A rename the shell refuses leaves the node as it was; the shell says why.
// The watches name the read folders by path: they are set again on the new
// paths. They are off while the shell renames, so the rename itself is
// never reported back.
void TPTShellTree::EndLabelEdit(TTreeNode* node, const wchar_t* text) {
    TPTShTreeData* data = node ? ShTreeData(*node) : nullptr;
    if (!data || !text || !data->ParentFolder()) return;
    std::wstring name = text;
    OnEditedW(this, node, name);
    ++updating_;
    if (changes_) changes_->RemoveAllHandlers();
    LPITEMIDLIST renamed = nullptr;
    HRESULT result = data->ParentFolder()->SetNameOf(TopFormHandle(Handle()), data->RelativeIdList(), name.c_str(),
                                                     SHGDN_INFOLDER, &renamed);
    TIdList owned(renamed);
    if (SUCCEEDED(result) && owned) {
        InvalidateSubtree(*node);
        data->SetRelativeIdList(owned.get());
        SetNodeText(*node, data->DisplayName());
        if (node == Selected()) currentFolder_.SetIdList(data->AbsoluteIdList());
        if (node->Parent) SortChildNodes(*node->Parent);
    }
    WatchReadFolders();
    --updating_;
    if (SUCCEEDED(result) && owned && node == Selected()) TellLinks();
}

void TPTShellTree::InvalidateSubtree(TTreeNode& node) {
    for (const auto& child : node.Children) {
        if (TPTShTreeData* data = ShTreeData(*child)) data->Invalidate();
        InvalidateSubtree(*child);
    }
}

ComPtr<IDropSource> TPTShellTree::CreateDropSource(DWORD button) {
    ComPtr<IDropSource> source;
    source.Attach(new TDropSource_shlvtv(button));
    return source;
}

// Refreshes that the drag asked for wait for its end; a drop refreshes. A
// handler's exception ends the drag all the same.
void TPTShellTree::StartOleDrag(TTreeNode& node, DWORD button) {
    ComPtr<IDataObject> object = NodeDataObject(node);
    if (!object) return;
    TPTShTreeData* data = ShTreeData(node);
    LPCITEMIDLIST item = data->RelativeIdList();
    SFGAOF effects = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    if (FAILED(data->ParentFolder()->GetAttributesOf(1, &item, &effects)))
        effects = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    DWORD allowed = effects & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    busy_ = true;
    dragSource_ = &node;
    SetDropHighlight(&node);
    try {
        OnOleDragStart(this, DragButton(button), object.Get(), allowed);
        ComPtr<IDropSource> source = CreateDropSource(button);
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT result = DoDragDrop(object.Get(), source.Get(), allowed, &effect);
        if (result == DRAGDROP_S_DROP) refreshPending_ = true;
        OnOleDragComplete(this, result, effect);
    } catch (...) {
        refreshPending_ = false;
        EndOleDrag();
        throw;
    }
    EndOleDrag();
}

void TPTShellTree::EndOleDrag() {
    dragSource_ = nullptr;
    SetDropHighlight(nullptr);
    EndBusy();
}

}  // namespace kf
