#include "controls/ShellTree.h"

#include <dbt.h>

#include <algorithm>
#include <utility>

#include "controls/DeviceChangeHandler.h"
#include "controls/ShellControls.h"
#include "controls/ShellServices.h"
#include "engine/core/PathText.h"
#include "engine/platform/OleError.h"
#include "ui/ClassRegistry.h"
#include "ui/ImageList.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr SFGAOF InsertAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR |
                                    SFGAO_GHOSTED | SFGAO_SHARE | SFGAO_LINK;

}  // namespace

TPTShTreeData::TPTShTreeData(TPTShTreeData* parent, LPCITEMIDLIST id) : parent_(parent) {
    if (parent) {
        relative_ = CopyIdList(id);
        return;
    }
    TPTIdListArray items(id);
    relative_ = items.Count() ? items.Item(items.Count() - 1) : CopyIdList(id);
    absolute_ = CopyIdList(id);
}

LPCITEMIDLIST TPTShTreeData::AbsoluteIdList() {
    if (!absolute_) absolute_ = AppendIdList(parent_ ? parent_->AbsoluteIdList() : nullptr, relative_.get());
    return absolute_.get();
}

IShellFolder* TPTShTreeData::ParentFolder() {
    if (parent_) return parent_->Folder();
    if (!parentFolder_) {
        TIdList parent, last;
        GetParentFolder(AbsoluteIdList(), parentFolder_, parent, last);
    }
    return parentFolder_.Get();
}

IShellFolder* TPTShTreeData::Folder() {
    if (folder_) return folder_.Get();
    if (IdListSize(AbsoluteIdList()) <= 2) {
        folder_ = GetDesktopFolder();
    } else if (IShellFolder* parent = ParentFolder()) {
        parent->BindToObject(relative_.get(), nullptr, IID_PPV_ARGS(&folder_));
    }
    return folder_.Get();
}

bool TPTShTreeData::CanRename() {
    IShellFolder* parent = parent_ ? ParentFolder() : nullptr;
    LPCITEMIDLIST item = relative_.get();
    SFGAOF attributes = SFGAO_CANRENAME;
    return parent && IdListSize(AbsoluteIdList()) > 2 && SUCCEEDED(parent->GetAttributesOf(1, &item, &attributes)) &&
           (attributes & SFGAO_CANRENAME);
}

void TPTShTreeData::SetRelativeIdList(LPCITEMIDLIST list) {
    relative_ = CopyIdList(list);
    Invalidate();
}

void TPTShTreeData::Invalidate() {
    absolute_.reset();
    folder_.Reset();
}

struct ShellTreeProps {
    using T = TPTShellTree;
    static constexpr std::wstring_view OptionNames[] = {
        L"ptstoAutoFill",     L"ptstoVirtualFolders", L"ptstoDesignInteractive", L"ptstoDefaultKeyHandling",
        L"ptstoContextMenus", L"ptstoDynamicRefresh", L"ptstoIncludeNonFolders", L"ptstoOleDrag",
        L"ptstoOleDrop",      L"ptstoShowHidden",     L"ptstoIconOverlays"};
    static constexpr TTypeInfo TypeOption = EnumType(L"TPTShellTreeOption", OptionNames);
    static constexpr TTypeInfo TypeOptions = SetType(L"TPTShellTreeOptions", TypeOption);
    static constexpr TTypeInfo TypeShellLocator = ClassTypeInfo(L"TPTShellLocator", &TPTShellLocator::StaticClassInfo);
    static constexpr TTypeInfo TypeShellList = ClassTypeInfo(L"TPTCustomShellList", &TPTShellList::StaticClassInfo);
    static constexpr TPropInfo List[] = {
        ReadOnlyProp<&T::BaseFolderObject>(L"BaseFolder", TypeShellLocator),
        Prop<&T::ShellList, &T::SetShellList>(L"ShellList", TypeShellList),
        Prop<&T::Options, &T::SetOptions>(L"Options", TypeOptions, DefaultShellTreeOptions),
        Prop<&T::OnFillStart>(L"OnFillStart", TypeNotifyEvent),
        Prop<&T::OnFillComplete>(L"OnFillComplete", TypeNotifyEvent),
        Prop<&T::OnAddItem>(L"OnAddItem", TypeShAddItemEvent),
        Prop<&T::OnDeleteItem>(L"OnDeleteItem", TypeShTreeDeleteItemEvent),
        Prop<&T::OnOleDrag>(L"OnOleDrag", TypeShOleDragEvent),
        Prop<&T::OnOleDrop>(L"OnOleDrop", TypeShOleDragEvent),
        Prop<&T::OnInsertItem>(L"OnInsertItem", TypeShTreeInsertItemEvent),
        Prop<&T::OnPopupHint>(L"OnPopupHint", TypeShPopupHintEvent),
        Prop<&T::OnEditedW>(L"OnEditedW", TypeTVEditedWEvent),
        Prop<&T::OnOleDragStart>(L"OnOleDragStart", TypeShOleDragStartEvent),
        Prop<&T::OnOleDragComplete>(L"OnOleDragComplete", TypeShOleDragCompleteEvent),
        Prop<&T::Checkboxes, &T::SetCheckboxes>(L"Checkboxes", TypeBoolean, 0),
        Prop<&T::OnNodeContextMenu>(L"OnNodeContextMenu", TypeNodeContextMenuEvent),
        Prop<&T::OnBeforeShellMenuPopup>(L"OnBeforeShellMenuPopup", TypeShTreeBeforeMenuEvent),
        Prop<&T::OnAfterShellMenuSelection>(L"OnAfterShellMenuSelection", TypeShTreeAfterMenuEvent),
    };
};

const TClassInfo& TPTShellTree::StaticClassInfo() {
    static const TClassInfo info{L"TPTShellTree", &TTreeView::StaticClassInfo(), &Construct<TPTShellTree>,
                                 ShellTreeProps::List};
    return info;
}

TPTShellTree::TPTShellTree(TComponent* owner)
    : TTreeView(owner), images_(std::make_unique<TImageList>(nullptr)), refreshTimer_(new TTimer(this)) {
    SetBounds(Left(), Top(), 177, 153);
    SetShowRoot(false);
    images_->ShareImages(GetSysImageList(false));
    SetImages(images_.get());
    refreshTimer_->SetEnabled(false);
    refreshTimer_->OnTimer = TNotifyEvent::Bind<&TPTShellTree::RefreshTimerFired>(this);
    baseFolder_.OnChange = [this] { BaseFolderChanged(); };
    currentFolder_.OnChange = [this] { CurrentFolderChanged(); };
    deviceSubscription_ = TPTDeviceChangeHandler::Instance().Subscribe([this](WPARAM event, LPARAM) { DeviceChanged(event); });
}

TPTShellTree::~TPTShellTree() {
    Destroying();
    TPTDeviceChangeHandler::Instance().Unsubscribe(deviceSubscription_);
    changes_.reset();
    Items().Clear();
}

void TPTShellTree::SetOptions(uint16_t options) {
    bool refreshChanged = (options ^ options_) & ptstoDynamicRefresh;
    const bool dropChanged = (options ^ options_) & ptstoOleDrop;
    options_ = options;
    if (refreshChanged && changes_ && !(options & ptstoDynamicRefresh)) changes_->RemoveAllHandlers();
    if (dropChanged && HandleAllocated() && !InState(csLoading) && !InState(csDesigning))
        SetDropRegistration(options & ptstoOleDrop);
}

void TPTShellTree::SetCheckboxes(bool value) {
    if (checkboxes_ == value) return;
    checkboxes_ = value;
    if (HandleAllocated()) RecreateWnd();
}

// The tree view makes the boxes' images when the style is set on its
// window; nodes inserted before that get their unchecked box here.
void TPTShellTree::ShowCheckBoxes() {
    SetWindowLongPtrW(Handle(), GWL_STYLE, GetWindowLongPtrW(Handle(), GWL_STYLE) | TVS_CHECKBOXES);
    for (const auto& entry : data_)
        if (entry.first->Item)
            TreeView_SetItemState(Handle(), entry.first->Item, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
}

SHCONTF TPTShellTree::EnumFlags() const {
    SHCONTF flags = SHCONTF_FOLDERS;
    if (options_ & ptstoShowHidden) flags |= SHCONTF_INCLUDEHIDDEN;
    if (options_ & ptstoIncludeNonFolders) flags |= SHCONTF_NONFOLDERS;
    return flags;
}

TPTShTreeData* TPTShellTree::ShTreeData(const TTreeNode& node) const {
    auto found = data_.find(&node);
    return found == data_.end() ? nullptr : found->second.get();
}

void TPTShellTree::NodeDeleting(TTreeNode& node) {
    for (const auto& child : node.Children) NodeDeleting(*child);
    if (&node == dropHighlight_) dropHighlight_ = nullptr;
    if (&node == dragSource_) dragSource_ = nullptr;
    auto found = data_.find(&node);
    if (found == data_.end()) return;
    if (!InState(csDestroying)) OnDeleteItem(this, &node, found->second.get());
    data_.erase(found);
}

std::wstring TPTShellTree::GetSelectedPath() {
    TPTShTreeData* data = Selected() ? ShTreeData(*Selected()) : nullptr;
    return data ? IncludeTrailingBackslash(data->Path()) : std::wstring();
}

void TPTShellTree::SetSelectedPath(const std::wstring& path) {
    if (updating_ > 0) return;
    currentFolder_.SetPath(path);
    // The same place again still opens the tree to it.
    if (Items().Count() == 0) FillTree();
    else SelectIdList(currentFolder_.GetIdList());
}

void TPTShellTree::FillTree() {
    OnFillStart(this);
    ++updating_;
    Items().Clear();
    data_.clear();
    --updating_;
    ComPtr<IShellFolder> root;
    HRESULT result = BindToFolder(baseFolder_.GetIdList(), root);
    if (FAILED(result)) throw EOleSysError(result);
    TIdList base = CopyIdList(baseFolder_.GetIdList());
    TTreeNode& node = Items().AddChild(nullptr, GetIdListDisplayName(base.get()));
    data_[&node] = std::make_unique<TPTShTreeData>(nullptr, base.get());
    node.ImageIndex = GetSysIconIndex(base.get(), SHGFI_SMALLICON);
    node.SelectedIndex = GetSysIconIndex(base.get(), SHGFI_SMALLICON | SHGFI_OPENICON);
    TVITEMW icons{};
    icons.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    icons.iImage = node.ImageIndex, icons.iSelectedImage = node.SelectedIndex;
    UpdateNodeItem(node, icons);
    OnInsertItem(this, &node);
    EnumerateFolder(root.Get(), node);
    if (HandleAllocated() && node.Item) TreeView_Expand(Handle(), node.Item, TVE_EXPAND);
    SelectIdList(currentFolder_.GetIdList());
    OnFillComplete(this);
}

// The folder is watched before it is read: a change while it is read is
// either in the read or reported after it.
void TPTShellTree::EnumerateFolder(IShellFolder* folder, TTreeNode& node) {
    TNoCriticalErrors quiet;
    WatchFolder(node);
    ComPtr<IEnumIDList> items;
    HWND owner = HandleAllocated() ? Handle() : nullptr;
    if (!folder || folder->EnumObjects(owner, EnumFlags(), &items) != S_OK || !items) return;
    for (LPITEMIDLIST item; items->Next(1, &item, nullptr) == S_OK;) {
        TIdList owned(item);
        InsertShellItem(node, owned.get());
    }
    if (node.Children.empty()) SetNodeHasChildren(node, false);
    SortChildNodes(node);
}

TTreeNode* TPTShellTree::InsertShellItem(TTreeNode& parent, LPCITEMIDLIST relative) {
    TPTShTreeData* parentData = ShTreeData(parent);
    IShellFolder* folder = parentData ? parentData->Folder() : nullptr;
    SFGAOF attributes = InsertAttributes;
    if (!folder || FAILED(folder->GetAttributesOf(1, &relative, &attributes))) return nullptr;
    if (!(options_ & ptstoVirtualFolders) && !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) return nullptr;
    bool allow = true;
    OnAddItem(this, folder, parentData->AbsoluteIdList(), relative, static_cast<int>(attributes), allow);
    if (!allow) return nullptr;
    auto data = std::make_unique<TPTShTreeData>(parentData, relative);
    TTreeNode& node = Items().AddChild(&parent, GetDisplayName(folder, relative, TDisplayNameKind::Normal));
    bool expandable = (options_ & ptstoIncludeNonFolders) ? (attributes & (SFGAO_HASSUBFOLDER | SFGAO_FOLDER)) != 0
                                                            : (attributes & SFGAO_HASSUBFOLDER) && (attributes & SFGAO_FOLDER);
    node.ImageIndex = GetSysIconIndex(data->AbsoluteIdList(), SHGFI_SMALLICON);
    node.SelectedIndex = GetSysIconIndex(data->AbsoluteIdList(), SHGFI_SMALLICON | SHGFI_OPENICON);
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    item.iImage = node.ImageIndex, item.iSelectedImage = node.SelectedIndex;
    item.stateMask = TVIS_CUT | TVIS_OVERLAYMASK;
    if (attributes & SFGAO_GHOSTED) item.state |= TVIS_CUT;
    int overlay = (options_ & ptstoIconOverlays) ? GetOverlayIndex(folder, relative)
                  : (attributes & SFGAO_SHARE)   ? 1
                  : (attributes & SFGAO_LINK)    ? 2
                                                 : 0;
    item.state |= INDEXTOOVERLAYMASK(overlay);
    UpdateNodeItem(node, item);
    SetNodeHasChildren(node, expandable);
    data_[&node] = std::move(data);
    OnInsertItem(this, &node);
    return &node;
}

void TPTShellTree::SortChildNodes(TTreeNode& parent) {
    IShellFolder* folder = ShTreeData(parent) ? ShTreeData(parent)->Folder() : nullptr;
    SortChildren(&parent, [&](const TTreeNode& a, const TTreeNode& b) {
        TPTShTreeData *first = ShTreeData(a), *second = ShTreeData(b);
        return first && second && CompareInFolder(folder, 0, first->RelativeIdList(), second->RelativeIdList()) < 0;
    });
}

void TPTShellTree::PopulateNode(TTreeNode& node) {
    TPTShTreeData* data = ShTreeData(node);
    if (!data || !node.HasChildren || !node.Children.empty()) return;
    EnumerateFolder(data->Folder(), node);
}

TTreeNode* TPTShellTree::FindChildNode(TTreeNode& parent, LPCITEMIDLIST relative) {
    IShellFolder* folder = ShTreeData(parent) ? ShTreeData(parent)->Folder() : nullptr;
    for (const auto& child : parent.Children)
        if (TPTShTreeData* data = ShTreeData(*child); data && CompareInFolder(folder, 0, data->RelativeIdList(), relative) == 0)
            return child.get();
    return nullptr;
}

// Walks the target's items below the base folder's, reading each folder on
// the way and adding an item the enumeration did not show (a hidden one).
void TPTShellTree::SelectIdList(LPCITEMIDLIST absolute) {
    if (updating_ > 0 || Items().Count() == 0) return;
    TTreeNode* node = &Items().Root(0);
    TPTIdListArray target(absolute);
    for (int i = TPTIdListArray(baseFolder_.GetIdList()).Count(); i < target.Count(); ++i) {
        PopulateNode(*node);
        if (HandleAllocated() && node->Item) TreeView_Expand(Handle(), node->Item, TVE_EXPAND);
        TIdList item = target.Item(i);
        TTreeNode* next = FindChildNode(*node, item.get());
        if (!next) next = InsertShellItem(*node, item.get());
        if (!next) break;
        node = next;
    }
    SetSelected(node);
    if (HandleAllocated() && node->Item) TreeView_EnsureVisible(Handle(), node->Item);
    else SelectionChanged(node);
}

void TPTShellTree::BaseFolderChanged() {
    if (InState(csLoading)) return;
    ++updating_;
    currentFolder_.Clear();
    --updating_;
    if (options_ & ptstoAutoFill) FillTree();
}

void TPTShellTree::CurrentFolderChanged() {
    if (updating_ == 0 && Items().Count() > 0) SelectIdList(currentFolder_.GetIdList());
}

void TPTShellTree::SelectionChanged(TTreeNode* node) {
    TPTShTreeData* data = node ? ShTreeData(*node) : nullptr;
    if (!data) return;
    ++updating_;
    currentFolder_.SetIdList(data->AbsoluteIdList());
    --updating_;
    if (updating_ == 0) TellLinks();
}

void TPTShellTree::TellLinks() {
    if (shellList_) shellList_->Folder().SetIdList(currentFolder_.GetIdList());
    if (shellCombo_) shellCombo_->TreeNodeSelected(currentFolder_.GetIdList());
}

void TPTShellTree::SetShellList(TPTShellList* list) {
    if (shellList_) {
        shellList_->SetLinkedTree(nullptr);
        RemoveFreeNotification(shellList_);
    }
    shellList_ = list;
    if (!list) return;
    FreeNotification(list);
    list->SetLinkedTree(this);
    list->Folder().SetIdList(currentFolder_.GetIdList());
}

void TPTShellTree::LinkShellCombo(TPTShellCombo* combo) {
    if (shellCombo_) RemoveFreeNotification(shellCombo_);
    shellCombo_ = combo;
    if (combo) FreeNotification(combo);
}

void TPTShellTree::SetFolder(const TPTShellLocator& place) {
    if (InState(csLoading) || updating_ > 0) {
        if (shellList_) shellList_->Folder().SetIdList(currentFolder_.GetIdList());
        return;
    }
    currentFolder_.Assign(place);
}

void TPTShellTree::Notification(TComponent* component, TOperation operation) {
    TTreeView::Notification(component, operation);
    if (operation != TOperation::Remove) return;
    if (component == shellList_) shellList_ = nullptr;
    if (component == shellCombo_) shellCombo_ = nullptr;
}

void TPTShellTree::Loaded() {
    TTreeView::Loaded();
    if ((options_ & ptstoAutoFill) && HandleAllocated() && Items().Count() == 0) FillTree();
}

void TPTShellTree::CreateWnd() {
    EnsureOleInitialized();
    TTreeView::CreateWnd();
    SendMessageW(Handle(), CCM_SETUNICODEFORMAT, TRUE, 0);
    if (checkboxes_) ShowCheckBoxes();
    if ((options_ & ptstoOleDrop) && !InState(csDesigning)) SetDropRegistration(true);
    if (!InState(csLoading) && (options_ & ptstoAutoFill) && Items().Count() == 0)
        PostMessageW(Handle(), DeferredFillMessage, 0, 0);
    WatchReadFolders();  // those read before the window existed
}

void TPTShellTree::WatchReadFolders() {
    std::vector<TTreeNode*> loaded;
    for (auto& [node, data] : data_)
        if (!node->Children.empty()) loaded.push_back(const_cast<TTreeNode*>(node));
    for (TTreeNode* node : loaded) WatchFolder(*node);
}

// Each read file-system folder is watched without its subtree: a change
// below the read folders has no node to show it.
void TPTShellTree::WatchFolder(TTreeNode& node) {
    if (!(options_ & ptstoDynamicRefresh) || !HandleAllocated() || InState(csDesigning)) return;
    TPTShTreeData* data = ShTreeData(node);
    std::wstring path = data ? data->Path() : std::wstring();
    if (path.empty()) return;
    if (!changes_) changes_ = std::make_unique<TChangeHandlerThread>(Handle(), FolderChangedMessage);
    DWORD filter = FILE_NOTIFY_CHANGE_DIR_NAME;
    if (options_ & ptstoIncludeNonFolders) filter |= FILE_NOTIFY_CHANGE_FILE_NAME;
    changes_->AddHandler(path, filter, false);
}

void TPTShellTree::ChangeSeen() { StartRefreshTimer(); }

void TPTShellTree::StartRefreshTimer() {
    refreshTimer_->SetEnabled(false);
    refreshTimer_->SetInterval(GetFocus() == Handle() ? RefreshDelays.Focused : RefreshDelays.Unfocused);
    refreshTimer_->SetEnabled(true);
}

void TPTShellTree::RefreshTimerFired(TObject*) {
    refreshTimer_->SetEnabled(false);
    RefreshTree();
}

void TPTShellTree::DeviceChanged(WPARAM event) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
    ValidateDrivesFolder();
    RefreshTree();
}

void TPTShellTree::RefreshTree() {
    if (busy_) {
        refreshPending_ = true;
        return;
    }
    if (Items().Count() == 0) return FillTree();
    OnFillStart(this);
    TTreeNode* selection = Selected();
    ++updating_;
    if (changes_) changes_->RemoveAllHandlers();
    const bool unlisted = RefreshNode(Items().Root(0), selection);
    --updating_;
    if (selection && selection != Selected()) SetSelected(selection);
    // A folder that could not be listed is read again once, after the
    // refresh delay; one that stays so waits for the next change.
    const bool wasReadAgain = std::exchange(readAgain_, false);
    if (unlisted && !wasReadAgain) {
        readAgain_ = true;
        StartRefreshTimer();
    }
    OnFillComplete(this);
}

// Compares the read children with a new enumeration, both in the folder's
// order: vanished ones are deleted, new ones inserted, the rest kept with
// their subtrees. The refresh dropped the watches: each folder is watched
// again before it is read, so that a change made meanwhile is not lost.
bool TPTShellTree::RefreshNode(TTreeNode& node, TTreeNode*& selection) {
    TPTShTreeData* data = ShTreeData(node);
    if (!data || (node.HasChildren && node.Children.empty())) return false;
    WatchFolder(node);
    IShellFolder* folder = data->Folder();
    ComPtr<IEnumIDList> items;
    if (!folder || folder->EnumObjects(nullptr, EnumFlags(), &items) != S_OK || !items) return false;
    std::vector<TIdList> fresh;
    for (LPITEMIDLIST item; items->Next(1, &item, nullptr) == S_OK;) fresh.emplace_back(item);
    // The nodes (and a selection among them) stay.
    if (EmptyReadOfUnlistedFolder(fresh.size(), node.Children.size(), data->AbsoluteIdList())) return true;
    auto less = [&](LPCITEMIDLIST a, LPCITEMIDLIST b) { return CompareInFolder(folder, 0, a, b) < 0; };
    std::sort(fresh.begin(), fresh.end(), [&](const TIdList& a, const TIdList& b) { return less(a.get(), b.get()); });
    std::vector<TTreeNode*> gone;
    std::vector<bool> seen(fresh.size());
    for (const auto& child : node.Children) {
        TPTShTreeData* childData = ShTreeData(*child);
        if (!childData) continue;
        auto at = std::lower_bound(fresh.begin(), fresh.end(), childData->RelativeIdList(),
                                   [&](const TIdList& a, LPCITEMIDLIST b) { return less(a.get(), b); });
        if (at != fresh.end() && CompareInFolder(folder, 0, at->get(), childData->RelativeIdList()) == 0)
            seen[static_cast<size_t>(at - fresh.begin())] = true;
        else
            gone.push_back(child.get());
    }
    for (TTreeNode* child : gone) {
        if (IsInSubtree(selection, *child)) selection = &node;
        Items().Delete(*child);
    }
    bool added = false;
    for (size_t i = 0; i < fresh.size(); ++i)
        if (!seen[i]) added = InsertShellItem(node, fresh[i].get()) || added;
    if (added) SortChildNodes(node);
    bool unlisted = false;
    for (const auto& child : node.Children) unlisted = RefreshNode(*child, selection) || unlisted;
    return unlisted;
}

LRESULT TPTShellTree::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result; Interaction(message, wParam, lParam, result)) return result;
    switch (message) {
    case CN_NOTIFY: {
        auto* notice = reinterpret_cast<NMTREEVIEWW*>(lParam);
        if (notice->hdr.code == TVN_ITEMEXPANDINGW && notice->action == TVE_EXPAND && notice->itemNew.lParam)
            PopulateNode(*reinterpret_cast<TTreeNode*>(notice->itemNew.lParam));
        if (notice->hdr.code == TVN_SELCHANGEDW)
            SelectionChanged(reinterpret_cast<TTreeNode*>(notice->itemNew.lParam));
        break;
    }
    case WM_MOUSEWHEEL: ShellMouseWheel(*this, SB_VERT, wParam, lParam); return 0;
    case FolderChangedMessage: ChangeSeen(); return 0;
    case DeferredFillMessage:
        if (Items().Count() == 0) FillTree();
        return 0;
    case WM_DESTROY:
        changes_.reset();
        SetDropRegistration(false);
        break;
    }
    return TTreeView::WndProc(message, wParam, lParam);
}

}  // namespace kf
