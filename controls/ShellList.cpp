#include "controls/ShellList.h"

#include <dbt.h>
#include <shlwapi.h>

#include <algorithm>

#include "controls/DeviceChangeHandler.h"
#include "controls/FileMasks.h"
#include "controls/ShellCombo.h"
#include "controls/ShellControls.h"
#include "controls/ShellTree.h"
#include "engine/core/Text.h"
#include "engine/platform/OleError.h"
#include "ui/ClassRegistry.h"
#include "ui/PropertyTables.h"
#include "ui/StreamValue.h"
#include "ui/UiError.h"

namespace kf {

namespace {

constexpr SFGAOF ItemTestAttributes = SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_COMPRESSED |
                                      SFGAO_REMOVABLE | SFGAO_HIDDEN | SFGAO_SHARE | SFGAO_LINK | SFGAO_GHOSTED |
                                      SFGAO_ISSLOW | SFGAO_ENCRYPTED | SFGAO_STREAM;
constexpr SFGAOF ItemDataAttributes = 0x740FE037 | SFGAO_STREAM;

constexpr std::wstring_view ViewStyleNames[] = {L"svsIcon", L"svsSmallIcon", L"svsList", L"svsReport",
                                                L"svsThumbnails"};
// Thumbnails are the large images of the list view's icon view.
constexpr TViewStyle ListViewStyles[] = {TViewStyle::vsIcon, TViewStyle::vsSmallIcon, TViewStyle::vsList,
                                         TViewStyle::vsReport, TViewStyle::vsIcon};

// Stored as the style's identifier; a plain list view's ("vsReport") reads
// as the shell list's of the same name.
void ReadViewStyle(TObject& object, const TStreamValue& value) {
    std::wstring name = value.Text;
    if (name.size() >= 2 && SameText(name.substr(0, 2), L"vs")) name = L"s" + name;
    for (size_t i = 0; i < std::size(ViewStyleNames); ++i)
        if (SameText(name, ViewStyleNames[i]))
            return static_cast<TPTShellList&>(object).SetShellViewStyle(static_cast<TPTShellViewStyle>(i));
    throw EReadError(L"Invalid property value");
}
constexpr TDefinedProp ViewStyleEntry[] = {{L"ViewStyle", &ReadViewStyle}};

// The name the file filter sees: the parsing name after its folder.
std::wstring FilterName(IShellFolder* folder, LPCITEMIDLIST relative) {
    std::wstring name = GetDisplayName(folder, relative, TDisplayNameKind::ForParsing);
    size_t cut = name.find_last_of(L"\\:");
    return cut == std::wstring::npos ? name : name.substr(cut + 1);
}

}  // namespace

LPCITEMIDLIST TPTShListData::AbsoluteIdList() {
    if (!absolute_) absolute_ = AppendIdList(list_.FolderIdList(), relative_.get());
    return absolute_.get();
}

SFGAOF TPTShListData::Attributes() {
    SFGAOF attributes = ItemDataAttributes;
    LPCITEMIDLIST item = relative_.get();
    TNoCriticalErrors quiet;
    IShellFolder* folder = list_.ShellFolder();
    return folder && SUCCEEDED(folder->GetAttributesOf(1, &item, &attributes)) ? attributes : 0;
}

bool TPTShListData::IsFolder() { return IsFolderItem(Attributes(), list_.Options() & ptsloFilesCanBeFolders); }

bool TPTShListData::EndsWithLnk(const std::wstring& path) {
    return path.size() >= 4 && SameText(path.substr(path.size() - 4), L".lnk");
}

const std::wstring& TPTShListData::DisplayName() {
    if (name_.empty()) name_ = GetDisplayName(list_.ShellFolder(), relative_.get(), TDisplayNameKind::InFolder);
    return name_;
}

std::wstring TPTShListData::ColText(int column) {
    if (column <= 0) return {};
    if (list_.detailColumns_) {
        SHELLDETAILS details{};
        TNoCriticalErrors quiet;
        return SUCCEEDED(list_.DetailsOf(relative_.get(), column, details)) ? StrRetText(details.str, relative_.get())
                                                                           : std::wstring();
    }
    if (!details_) details_ = GetItemDetails(AbsoluteIdList(), Attributes());
    switch (column) {
    case 1: return details_->Size;
    case 2: return details_->Type;
    case 3: return details_->Date;
    default: return {};
    }
}

void TPTShListData::SetRelativeIdList(TIdList list) {
    relative_ = std::move(list);
    Invalidate();
}

void TPTShListData::Invalidate() {
    absolute_.reset();
    name_.clear();
    details_.reset();
}

struct ShellListProps {
    using L = TPTShellList;
    static constexpr std::wstring_view OptionNames[] = {
        L"ptsloAutoFill",          L"ptsloNonFilesystemAncestors", L"ptsloDesignInteractive",
        L"ptsloDefaultKeyHandling", L"ptsloContextMenus",          L"ptsloDontChangeFolder",
        L"ptsloDontGoBelowBase",   L"ptsloDynamicRefresh",         L"ptsloHideFoldersWhenLinkedToTree",
        L"ptsloOleDrag",           L"ptsloOleDrop",                L"ptsloFolderContextMenu",
        L"ptsloShowHidden",        L"ptsloFilesCanBeFolders",      L"ptsloIconOverlays"};
    static constexpr TTypeInfo TypeOption = EnumType(L"TPTShellListOption", OptionNames);
    static constexpr TTypeInfo TypeOptions = SetType(L"TPTShellListOptions", TypeOption);
    static constexpr std::wstring_view SortModeNames[] = {L"ptlvNone", L"ptlvLeftAlign", L"ptlvRightOfText",
                                                          L"ptlvRightAlign"};
    static constexpr TTypeInfo TypeSortMode = EnumType(L"TPTLvHeaderSortDisplayMode", SortModeNames);
    static constexpr TTypeInfo TypeShellLocator = ClassTypeInfo(L"TPTShellLocator", &TPTShellLocator::StaticClassInfo);
    static constexpr TTypeInfo TypeThumbnails = ClassTypeInfo(L"TPTShellThumbnails", &TPTShellThumbnails::StaticClassInfo);
    using K = KeptControlProps;
    static constexpr TTypeInfo TypeIconOptions = ClassTypeInfo(L"TIconOptions", &TIconOptions::StaticClassInfo);
    static constexpr std::wstring_view HotTrackStyleNames[] = {L"htHandPoint", L"htUnderlineCold", L"htUnderlineHot"};
    static constexpr TTypeInfo TypeHotTrackStyle = EnumType(L"THotTrackStyle", HotTrackStyleNames);
    static constexpr TTypeInfo TypeHotTrackStyles = SetType(L"THotTrackStyles", TypeHotTrackStyle);
    static constexpr TTypeInfo TypeLVChangingEvent = MethodType(L"TLVChangingEvent");
    static constexpr TTypeInfo TypeLVColumnClickEvent = MethodType(L"TLVColumnClickEvent");
    static constexpr TTypeInfo TypeLVColumnRClickEvent = MethodType(L"TLVColumnRClickEvent");
    static constexpr TTypeInfo TypeLVDeletedEvent = MethodType(L"TLVDeletedEvent");
    static constexpr TTypeInfo TypeLVEditingEvent = MethodType(L"TLVEditingEvent");
    static constexpr TTypeInfo TypeLVCompareEvent = MethodType(L"TLVCompareEvent");
    static constexpr TTypeInfo TypeLVOwnerDataEvent = MethodType(L"TLVOwnerDataEvent");
    static constexpr TTypeInfo TypeLVOwnerDataFindEvent = MethodType(L"TLVOwnerDataFindEvent");
    static constexpr TTypeInfo TypeLVOwnerDataHintEvent = MethodType(L"TLVOwnerDataHintEvent");
    static constexpr TTypeInfo TypeLVOwnerDataStateChangeEvent = MethodType(L"TLVOwnerDataStateChangeEvent");
    static constexpr TTypeInfo TypeLVDrawItemEvent = MethodType(L"TLVDrawItemEvent");
    static constexpr TTypeInfo TypeLVNotifyEvent = MethodType(L"TLVNotifyEvent");
    static constexpr TTypeInfo TypeLVCustomDrawEvent = MethodType(L"TLVCustomDrawEvent");
    static constexpr TTypeInfo TypeLVCustomDrawItemEvent = MethodType(L"TLVCustomDrawItemEvent");
    static constexpr TTypeInfo TypeLVCustomDrawSubItemEvent = MethodType(L"TLVCustomDrawSubItemEvent");
    static constexpr TTypeInfo TypeLVAdvancedCustomDrawEvent = MethodType(L"TLVAdvancedCustomDrawEvent");
    static constexpr TTypeInfo TypeLVAdvancedCustomDrawItemEvent = MethodType(L"TLVAdvancedCustomDrawItemEvent");
    static constexpr TTypeInfo TypeLVAdvancedCustomDrawSubItemEvent = MethodType(L"TLVAdvancedCustomDrawSubItemEvent");
    static constexpr TTypeInfo TypeLVInfoTipEvent = MethodType(L"TLVInfoTipEvent");
    static constexpr TTypeInfo TypeLVCreateItemClassEvent = MethodType(L"TLVCreateItemClassEvent");
    static constexpr TTypeInfo TypeLVSubItemImageEvent = MethodType(L"TLVSubItemImageEvent");
    static constexpr TTypeInfo TypeLVCheckedItemEvent = MethodType(L"TLVCheckedItemEvent");
    // The list view's own, and what the shell list reads and keeps only.
    static constexpr TPropInfo Inherited[] = {
        ControlProps::BiDiMode, ControlProps::ParentBiDiMode,
        Prop<&L::HideSelection, &L::SetHideSelection>(L"HideSelection", TypeBoolean, 1),
        Prop<&L::Checkboxes, &L::SetCheckboxes>(L"Checkboxes", TypeBoolean, 0),
        Prop<&L::OnSelectItem>(L"OnSelectItem", TypeLVSelectItemEvent),
        ReadOnlyProp<&L::IconOptionsObject>(L"IconOptions", TypeIconOptions),
        ReadOnlyProp<&L::GroupsObject>(L"Groups", TypeCollection),
        K::BorderStyle, K::Ctl3D, K::ParentCtl3D, K::StateImages, K::BorderWidth, K::HotTrack, K::MultiSelect,
        K::BevelEdges, K::BevelInner, K::BevelOuter, K::BevelKind, K::BevelWidth, K::OnResize,
        K::OnMouseWheel, K::OnMouseWheelDown, K::OnMouseWheelUp, K::OnMouseEnter, K::OnMouseLeave,
        KeptProp<L"ColumnClick", TypeBoolean, 1>(), KeptProp<L"FlatScrollBars", TypeBoolean>(),
        KeptProp<L"FullDrag", TypeBoolean>(), KeptProp<L"HotTrackStyles", TypeHotTrackStyles>(),
        KeptProp<L"OwnerData", TypeBoolean>(), KeptProp<L"OwnerDraw", TypeBoolean>(),
        KeptProp<L"HoverTime", TypeInteger, -1>(), KeptProp<L"ShowWorkAreas", TypeBoolean>(),
        KeptProp<L"GroupHeaderImages", TypeCustomImageList>(), KeptProp<L"GroupView", TypeBoolean>(),
        KeptProp<L"OnChanging", TypeLVChangingEvent>(), KeptProp<L"OnColumnClick", TypeLVColumnClickEvent>(),
        KeptProp<L"OnColumnRightClick", TypeLVColumnRClickEvent>(), KeptProp<L"OnColumnDragged", TypeNotifyEvent>(),
        KeptProp<L"OnDeletion", TypeLVDeletedEvent>(), KeptProp<L"OnInsert", TypeLVDeletedEvent>(),
        KeptProp<L"OnEditing", TypeLVEditingEvent>(), KeptProp<L"OnCompare", TypeLVCompareEvent>(),
        KeptProp<L"OnData", TypeLVOwnerDataEvent>(), KeptProp<L"OnDataFind", TypeLVOwnerDataFindEvent>(),
        KeptProp<L"OnDataHint", TypeLVOwnerDataHintEvent>(),
        KeptProp<L"OnDataStateChange", TypeLVOwnerDataStateChangeEvent>(),
        KeptProp<L"OnDrawItem", TypeLVDrawItemEvent>(), KeptProp<L"OnGetImageIndex", TypeLVNotifyEvent>(),
        KeptProp<L"OnCustomDraw", TypeLVCustomDrawEvent>(), KeptProp<L"OnCustomDrawItem", TypeLVCustomDrawItemEvent>(),
        KeptProp<L"OnCustomDrawSubItem", TypeLVCustomDrawSubItemEvent>(),
        KeptProp<L"OnAdvancedCustomDraw", TypeLVAdvancedCustomDrawEvent>(),
        KeptProp<L"OnAdvancedCustomDrawItem", TypeLVAdvancedCustomDrawItemEvent>(),
        KeptProp<L"OnAdvancedCustomDrawSubItem", TypeLVAdvancedCustomDrawSubItemEvent>(),
        KeptProp<L"OnInfoTip", TypeLVInfoTipEvent>(), KeptProp<L"OnCreateItemClass", TypeLVCreateItemClassEvent>(),
        KeptProp<L"OnGetSubItemImage", TypeLVSubItemImageEvent>(), KeptProp<L"OnItemChecked", TypeLVCheckedItemEvent>(),
    };
    static constexpr auto List = JoinProps(JoinProps(CommonWinControlProps, std::to_array(Inherited)), std::array<TPropInfo, 25>{
        ReadOnlyProp<&L::FolderObject>(L"Folder", TypeShellLocator),
        ReadOnlyProp<&L::ThumbnailsObject>(L"Thumbnails", TypeThumbnails),
        Prop<&L::Options, &L::SetOptions>(L"Options", TypeOptions, DefaultShellListOptions),
        Prop<&L::FileFilter, &L::SetFileFilter>(L"FileFilter", TypeString),
        Prop<&L::ReadOnly, &L::SetReadOnly>(L"ReadOnly", TypeBoolean, 0),
        Prop<&L::RowSelect, &L::SetRowSelect>(L"RowSelect", TypeBoolean, 0),
        Prop<&L::GridLines, &L::SetGridLines>(L"GridLines", TypeBoolean, 0),
        Prop<&L::ShowColumnHeaders, &L::SetShowColumnHeaders>(L"ShowColumnHeaders", TypeBoolean, 1),
        Prop<&L::HeaderSortDisplayMode, &L::SetHeaderSortDisplayMode>(L"HeaderSortDisplayMode", TypeSortMode, 2),
        Prop<&L::OnItemChange>(L"OnChange", TypeLVChangeEvent),
        Prop<&L::OnFolderChanged>(L"OnFolderChanged", TypeNotifyEvent),
        Prop<&L::OnFillStart>(L"OnFillStart", TypeNotifyEvent),
        Prop<&L::OnFillComplete>(L"OnFillComplete", TypeNotifyEvent),
        Prop<&L::OnDblClickOpen>(L"OnDblClickOpen", TypeShDblClickOpenEvent),
        Prop<&L::OnAddItem>(L"OnAddItem", TypeShAddItemEvent),
        Prop<&L::OnDeleteItem>(L"OnDeleteItem", TypeShListDeleteItemEvent),
        Prop<&L::OnItemContextMenu>(L"OnItemContextMenu", TypeItemContextMenuEvent),
        Prop<&L::OnBeforeShellMenuPopup>(L"OnBeforeShellMenuPopup", TypeShBeforeMenuEvent),
        Prop<&L::OnAfterShellMenuSelection>(L"OnAfterShellMenuSelection", TypeShAfterMenuEvent),
        Prop<&L::OnOleDrag>(L"OnOleDrag", TypeShOleDragEvent),
        Prop<&L::OnOleDrop>(L"OnOleDrop", TypeShOleDragEvent),
        Prop<&L::OnOleDragStart>(L"OnOleDragStart", TypeShOleDragStartEvent),
        Prop<&L::OnOleDragComplete>(L"OnOleDragComplete", TypeShOleDragCompleteEvent),
        Prop<&L::OnPopupHint>(L"OnPopupHint", TypeShPopupHintEvent),
        Prop<&L::OnEditedW>(L"OnEditedW", TypeLVEditedWEvent),
    });
};

// The plain list view's ViewStyle, columns and items are not the shell
// list's: it publishes its own set.
const TClassInfo& TPTShellList::StaticClassInfo() {
    static const TClassInfo info{L"TPTShellList", &TWinControl::StaticClassInfo(), &Construct<TPTShellList>,
                                 ShellListProps::List, ViewStyleEntry};
    return info;
}

TPTShellList::TPTShellList(TComponent* owner)
    : TListView(owner), changeTimer_(new TTimer(this)), renameTimer_(new TTimer(this)) {
    SetBounds(Left(), Top(), 250, 153);
    SetViewStyle(TViewStyle::vsReport);
    for (TTimer* timer : {changeTimer_, renameTimer_}) timer->SetEnabled(false);
    changeTimer_->OnTimer = TNotifyEvent::Bind<&TPTShellList::ChangeTimerFired>(this);
    renameTimer_->OnTimer = TNotifyEvent::Bind<&TPTShellList::RenameRefreshFired>(this);
    folder_.OnChange = [this] { FolderLocatorChanged(); };
    thumbnails_.OnChange = TNotifyEvent::Bind<&TPTShellList::ThumbnailsChanged>(this);
    deviceSubscription_ = TPTDeviceChangeHandler::Instance().Subscribe([this](WPARAM event, LPARAM) { DeviceChanged(event); });
}

void TPTShellList::DeviceChanged(WPARAM event) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
    ValidateDrivesFolder();
    TIdList drives = GetSpecialFolderIdList(nullptr, 17);
    if (drives && CompareIdLists(drives.get(), folder_.GetIdList()) == 0) Populate();
}

TPTShellList::~TPTShellList() {
    TPTDeviceChangeHandler::Instance().Unsubscribe(deviceSubscription_);
    changes_.reset();
    if (HandleAllocated()) ListView_DeleteAllItems(Handle());
}

HWND TPTShellList::OwnerWindow() { return TopFormHandle(Handle()); }

void TPTShellList::SetOptions(uint16_t options) {
    const uint16_t changed = options ^ options_;
    options_ = options;
    if (InState(csLoading) || !HandleAllocated()) return;
    if ((changed & ptsloOleDrop) && !InState(csDesigning)) SetDropRegistration(options & ptsloOleDrop);
    if (changed & ptsloDynamicRefresh) {
        if (options & ptsloDynamicRefresh) StartChangeNotification();
        else if (changes_) changes_->RemoveAllHandlers();
    }
    if (changed & (ptsloHideFoldersWhenLinkedToTree | ptsloShowHidden | ptsloIconOverlays)) RefreshItems();
}

void TPTShellList::SetFileFilter(const std::wstring& filter) {
    if (filter == fileFilter_) return;
    fileFilter_ = filter;
    if (!InState(csLoading) && (options_ & ptsloAutoFill)) Populate();
}

void TPTShellList::SetShellViewStyle(TPTShellViewStyle style) {
    if (style == viewStyle_) return;
    const bool thumbnails = style == TPTShellViewStyle::svsThumbnails;
    const bool imagesChange = thumbnails != (viewStyle_ == TPTShellViewStyle::svsThumbnails);
    viewStyle_ = style;
    SetViewStyle(ListViewStyles[static_cast<int>(style)]);
    if (style == TPTShellViewStyle::svsReport) UpdateHeaderSortArrows();
    if (imagesChange) ThumbnailsChanged(nullptr);
}

// The list view keeps the image indexes it was given: the items are read
// again for the new images.
void TPTShellList::ThumbnailsChanged(TObject*) {
    if (InState(csLoading) || !HandleAllocated()) return;
    SetupLargeImages();
    if (ShellFolder()) Populate();
}

void TPTShellList::SetupLargeImages() {
    if (viewStyle_ == TPTShellViewStyle::svsThumbnails) {
        const int width = thumbnails_.GetEffectiveWidth(), height = thumbnails_.GetEffectiveHeight();
        thumbnailImages_.reset(ImageList_Create(width, height, ILC_COLOR32, 4, 4));
        ListView_SetImageList(Handle(), thumbnailImages_.get(), LVSIL_NORMAL);
    } else {
        ListView_SetImageList(Handle(), GetSysImageList(true), LVSIL_NORMAL);
        thumbnailImages_.reset();
    }
}

// A thumbnail is made once, when the item is first drawn.
int TPTShellList::ItemImage(TPTShListData& data) {
    const int icon = GetSysIconIndex(data.AbsoluteIdList(), SHGFI_LARGEICON);
    if (!thumbnailImages_) return icon;
    return thumbnails_.MakeThumbnail(thumbnailImages_.get(), shellFolder_.Get(), icon, data.RelativeIdList());
}

void TPTShellList::SetLinkedTree(TPTShellTree* tree) {
    if (linkedTree_) RemoveFreeNotification(linkedTree_);
    linkedTree_ = tree;
    if (tree) FreeNotification(tree);
}

void TPTShellList::SetLinkedCombo(TPTShellCombo* combo) {
    if (linkedCombo_) RemoveFreeNotification(linkedCombo_);
    linkedCombo_ = combo;
    if (combo) FreeNotification(combo);
}

void TPTShellList::Notification(TComponent* component, TOperation operation) {
    TListView::Notification(component, operation);
    if (operation != TOperation::Remove) return;
    if (component == linkedTree_) linkedTree_ = nullptr;
    if (component == linkedCombo_) linkedCombo_ = nullptr;
}

int TPTShellList::ItemCount() const {
    return HandleAllocated() ? static_cast<int>(ListView_GetItemCount(ExistingHandle())) : 0;
}

int TPTShellList::ItemIndex() const {
    return HandleAllocated() ? ListView_GetNextItem(ExistingHandle(), -1, LVNI_SELECTED) : -1;
}

void TPTShellList::SetItemIndex(int index) {
    if (!HandleAllocated()) return;
    ListView_SetItemState(Handle(), -1, 0, LVIS_SELECTED);
    if (index < 0) return;
    ListView_SetItemState(Handle(), index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(Handle(), index, FALSE);
}

TPTShListData* TPTShellList::ShListData(int index) const {
    if (!HandleAllocated() || index < 0) return nullptr;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!SendMessageW(ExistingHandle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<TPTShListData*>(item.lParam);
}

std::wstring TPTShellList::ItemPath(int index) const {
    TPTShListData* data = ShListData(index);
    return data ? data->GetPath() : std::wstring();
}

std::vector<int> TPTShellList::SelectedIndexes() const {
    std::vector<int> indexes;
    for (int i = -1; HandleAllocated() && (i = ListView_GetNextItem(ExistingHandle(), i, LVNI_SELECTED)) >= 0;)
        indexes.push_back(i);
    return indexes;
}

std::vector<LPCITEMIDLIST> TPTShellList::SelectedIdLists() const {
    std::vector<LPCITEMIDLIST> lists;
    for (int index : SelectedIndexes())
        if (TPTShListData* data = ShListData(index)) lists.push_back(data->RelativeIdList());
    return lists;
}

void TPTShellList::FolderLocatorChanged() {
    if (folderChangeLock_ <= 0) {
        ++folderChangeLock_;
        try {
            if (linkedTree_) linkedTree_->CurrentFolder().SetIdList(folder_.GetIdList());
            Populate();
        } catch (...) {
            --folderChangeLock_;
            throw;
        }
        --folderChangeLock_;
    }
    if (!InState(csLoading)) OnFolderChanged(this);
}

void TPTShellList::Clear() {
    if (HandleAllocated()) ListView_DeleteAllItems(Handle());
    data_.clear();
}

void TPTShellList::Populate() {
    if (!HandleAllocated()) return;
    if (oleDragging_ || ListView_GetEditControl(Handle())) {
        refreshPending_ = true;
        return;
    }
    refreshPending_ = false;
    Clear();
    ComPtr<IShellFolder> folder;
    HRESULT result = BindToFolder(folder_.GetIdList(), folder);
    if (FAILED(result)) throw EOleSysError(result);
    SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    try {
        PopulateFromFolder(folder, folder_.GetIdList());
    } catch (...) {
        SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
        throw;
    }
    SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    SortItems();
    if (ItemCount() > 0) ListView_SetItemState(Handle(), 0, LVIS_FOCUSED, LVIS_FOCUSED);
    if (viewStyle_ != TPTShellViewStyle::svsReport && viewStyle_ != TPTShellViewStyle::svsList) {
        SendMessageW(Handle(), WM_VSCROLL, SB_TOP, 0);
        SendMessageW(Handle(), WM_HSCROLL, SB_LEFT, 0);
    }
    if ((options_ & ptsloDynamicRefresh) && !InState(csDesigning)) StartChangeNotification();
}

void TPTShellList::PopulateFromFolder(ComPtr<IShellFolder> folder, LPCITEMIDLIST absolute) {
    TNoCriticalErrors quiet;
    OnFillStart(this);
    ComPtr<IShellFolder> oldFolder = shellFolder_;
    TIdList oldList = std::move(folderIdList_);
    shellFolder_ = folder;
    folderIdList_ = CopyIdList(absolute);
    std::vector<TIdList> items;
    try {
        SetupColumns();
        items = Enumerate(folder.Get());
    } catch (...) {
        shellFolder_ = oldFolder;
        folderIdList_ = std::move(oldList);
        throw;
    }
    for (TIdList& item : items) {
        SFGAOF attributes = 0;
        if (AcceptItem(item.get(), attributes)) InsertShellItem(std::move(item), attributes);
    }
    OnFillComplete(this);
}

// A folder that cannot be listed (E_FAIL, or no enumerator) shows nothing;
// any other failure of the enumeration raises with the system's text.
std::vector<TIdList> TPTShellList::Enumerate(IShellFolder* folder) {
    std::vector<TIdList> items;
    SHCONTF flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;
    if (options_ & ptsloShowHidden) flags |= SHCONTF_INCLUDEHIDDEN;
    ComPtr<IEnumIDList> list;
    if (!folder || folder->EnumObjects(OwnerWindow(), flags, &list) != S_OK || !list) return items;
    HRESULT result;
    for (LPITEMIDLIST item; (result = list->Next(1, &item, nullptr)) == S_OK;) items.emplace_back(item);
    if (result == S_FALSE || result == HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS)) return items;
    if (result == E_FAIL) return {};
    throw EOleSysError(result);
}

bool TPTShellList::AcceptItem(LPCITEMIDLIST relative, SFGAOF& attributes) {
    attributes = ItemTestAttributes;
    if (FAILED(shellFolder_->GetAttributesOf(1, &relative, &attributes))) return false;
    if (!(options_ & ptsloNonFilesystemAncestors) && !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
        return false;
    if ((options_ & ptsloHideFoldersWhenLinkedToTree) && linkedTree_ && (attributes & SFGAO_FOLDER) &&
        (attributes & SFGAO_FILESYSTEM))
        return false;
    if (!IsFolderItem(attributes, options_ & ptsloFilesCanBeFolders) &&
        !MatchesMaskList(FilterName(shellFolder_.Get(), relative), fileFilter_, 0))
        return false;
    bool allow = true;
    OnAddItem(this, shellFolder_.Get(), folderIdList_.get(), relative, static_cast<int>(attributes), allow);
    return allow;
}

// Name, icon and overlay are asked for when the item is drawn.
void TPTShellList::InsertShellItem(TIdList relative, SFGAOF attributes) {
    data_.push_back(std::make_unique<TPTShListData>(*this, std::move(relative)));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = ItemCount();
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.iImage = I_IMAGECALLBACK;
    item.lParam = reinterpret_cast<LPARAM>(data_.back().get());
    item.stateMask = LVIS_CUT;
    item.state = (attributes & SFGAO_GHOSTED) ? LVIS_CUT : 0;
    if (SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) < 0) data_.pop_back();
}

void TPTShellList::DeleteItem(int index) {
    TPTShListData* data = ShListData(index);
    OnDeleteItem(this, index, data);
    ListView_DeleteItem(Handle(), index);
    std::erase_if(data_, [&](const auto& owned) { return owned.get() == data; });
}

void TPTShellList::RefreshItems() {
    if (!HandleAllocated() || !shellFolder_) return;
    if (oleDragging_ || ListView_GetEditControl(Handle())) {
        refreshPending_ = true;
        return;
    }
    if (ItemCount() == 0) return Populate();
    OnFillStart(this);
    IShellFolder* folder = shellFolder_.Get();
    std::vector<TIdList> fresh;
    try {
        fresh = Enumerate(folder);
    } catch (const EOSError&) {
        // Every shown item counts as gone.
    }
    if (EmptyReadOfUnlistedFolder(fresh.size(), static_cast<size_t>(ItemCount()), folderIdList_.get())) {
        OnFillComplete(this);
        return;
    }
    auto less = [&](const TIdList& a, LPCITEMIDLIST b) { return CompareInFolder(folder, 0, a.get(), b) < 0; };
    std::sort(fresh.begin(), fresh.end(), [&](const TIdList& a, const TIdList& b) { return less(a, b.get()); });
    std::vector<bool> seen(fresh.size());
    for (int i = ItemCount() - 1; i >= 0; --i) {
        TPTShListData* data = ShListData(i);
        if (!data) continue;
        auto at = std::lower_bound(fresh.begin(), fresh.end(), data->RelativeIdList(), less);
        if (at != fresh.end() && CompareInFolder(folder, 0, at->get(), data->RelativeIdList()) == 0)
            seen[static_cast<size_t>(at - fresh.begin())] = true;
        else
            DeleteItem(i);
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        SFGAOF attributes = 0;
        if (!seen[i] && AcceptItem(fresh[i].get(), attributes)) InsertShellItem(std::move(fresh[i]), attributes);
    }
    OnFillComplete(this);
}

void TPTShellList::CreateWnd() {
    EnsureOleInitialized();
    TListView::CreateWnd();
    data_.clear();  // a new window holds no items
    SendMessageW(Handle(), CCM_SETUNICODEFORMAT, TRUE, 0);
    ListView_SetImageList(Handle(), GetSysImageList(false), LVSIL_SMALL);
    SetupLargeImages();
    if (options_ & ptsloIconOverlays) ListView_SetCallbackMask(Handle(), LVIS_OVERLAYMASK);
    if ((options_ & ptsloOleDrop) && !InState(csDesigning)) SetDropRegistration(true);
    if (!InState(csLoading) && (options_ & ptsloAutoFill)) PostMessageW(Handle(), DeferredFillMessage, 0, 0);
}

void TPTShellList::Loaded() {
    TListView::Loaded();
    if (viewStyle_ == TPTShellViewStyle::svsThumbnails && HandleAllocated()) SetupLargeImages();
    if (HandleAllocated() && (options_ & ptsloAutoFill) && ItemCount() == 0)
        PostMessageW(Handle(), DeferredFillMessage, 0, 0);
}

}  // namespace kf
