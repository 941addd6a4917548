#include "controls/ShellCombo.h"

#include <algorithm>

#include "controls/ShellList.h"
#include "controls/ShellServices.h"
#include "controls/ShellTree.h"
#include "engine/platform/OleError.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr SFGAOF LevelAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR |
                                   SFGAO_COMPRESSED | SFGAO_HIDDEN | SFGAO_SHARE | SFGAO_LINK | SFGAO_GHOSTED |
                                   SFGAO_ISSLOW | SFGAO_ENCRYPTED;
constexpr SFGAOF PathAttributes = SFGAO_HASSUBFOLDER | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HIDDEN |
                                  SFGAO_SHARE | SFGAO_LINK | SFGAO_GHOSTED | SFGAO_ISSLOW;

void Check(HRESULT result) {
    if (FAILED(result)) throw EOleSysError(result);
}

SFGAOF AttributesOf(IShellFolder* folder, LPCITEMIDLIST item, SFGAOF mask) {
    return SUCCEEDED(folder->GetAttributesOf(1, &item, &mask)) ? mask : 0;
}

// Whether Folder finds two of its items the same; a failed comparison does not.
bool SameItem(IShellFolder* folder, LPCITEMIDLIST a, LPCITEMIDLIST b) {
    HRESULT result = folder->CompareIDs(0, a, b);
    return SUCCEEDED(result) && static_cast<short>(HRESULT_CODE(result)) == 0;
}

ComPtr<IShellFolder> BindChild(IShellFolder* folder, LPCITEMIDLIST item) {
    ComPtr<IShellFolder> child;
    Check(folder->BindToObject(item, nullptr, IID_PPV_ARGS(&child)));
    return child;
}

// While it lives, changes of the current folder only refill nothing.
class TLock {
public:
    explicit TLock(int& count) : count_(++count) {}
    ~TLock() { --count_; }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

private:
    int& count_;
};

constexpr std::wstring_view ComboOptionNames[] = {L"ptscoAutofill", L"ptscoNonFilesystemAncestors",
                                                  L"ptscoDeferredFill"};
constexpr TTypeInfo TypeComboOption = EnumType(L"TPTShellComboOption", ComboOptionNames);
constexpr TTypeInfo TypeComboOptions = SetType(L"TPTShellComboOptions", TypeComboOption);

}  // namespace

TPTShComboData::TPTShComboData(IShellFolder* parentFolder, LPCITEMIDLIST parent, LPCITEMIDLIST relative)
    : parentFolder_(parentFolder), parent_(CopyIdList(parent)), relative_(CopyIdList(relative)),
      absolute_(AppendIdList(parent, relative)) {}

void SortPidls(IShellFolder* folder, std::vector<TIdList>& list) {
    std::stable_sort(list.begin(), list.end(), [folder](const TIdList& a, const TIdList& b) {
        return CompareInFolder(folder, 0, a.get(), b.get()) < 0;
    });
}

// The levels of the current folder and My Computer's list, for one fill.
struct TPTShellCombo::TFillState {
    std::vector<TIdList> Path;
    TIdList MyComputer;
};

struct ShellComboProps {
    using C = TPTShellCombo;
    using I = TPTCustomImageCombo;
    static constexpr TTypeInfo TypeShellTree = ClassTypeInfo(L"TPTCustomShellTree", &TPTShellTree::StaticClassInfo);
    static constexpr TTypeInfo TypeShellList = ClassTypeInfo(L"TPTCustomShellList", &TPTShellList::StaticClassInfo);
    static constexpr TTypeInfo TypeDrawItemEvent = MethodType(L"TDrawItemEvent");
    static constexpr TTypeInfo TypeMeasureItemEvent = MethodType(L"TMeasureItemEvent");
    static constexpr TPropInfo List[] = {
        ControlProps::BiDiMode,
        ControlProps::ParentBiDiMode,
        KeptControlProps::Ctl3D,
        KeptControlProps::ParentCtl3D,
        KeptControlProps::ImeMode,
        KeptControlProps::ImeName,
        KeptProp<L"OnDrawItem", TypeDrawItemEvent>(),
        KeptProp<L"OnMeasureItem", TypeMeasureItemEvent>(),
        Prop<&C::AutoDropDownCount, &C::SetAutoDropDownCount>(L"AutoDropDownCount", TypeBoolean, 1),
        Prop<&C::ShellTree, &C::SetShellTree>(L"ShellTree", TypeShellTree),
        Prop<&C::ShellList, &C::SetShellList>(L"ShellList", TypeShellList),
        Prop<&I::IndentPixels, &I::SetIndentPixels>(L"IndentPixels", TypeInteger, 12),
        Prop<&C::Options, &C::SetOptions>(L"Options", TypeComboOptions, DefaultShellComboOptions),
        Prop<&I::OnDeleteItem>(L"OnDeleteItem", TypeDeleteImageComboItemEvent),
        Prop<&I::OnSelEndOk>(L"OnSelEndOk", TypeNotifyEvent),
        Prop<&I::OnSelEndCancel>(L"OnSelEndCancel", TypeNotifyEvent),
    };
};

const TClassInfo& TPTShellCombo::StaticClassInfo() {
    static const TClassInfo info{L"TPTShellCombo", &TPTCustomImageCombo::StaticClassInfo(), &Construct<TPTShellCombo>,
                                 ShellComboProps::List};
    return info;
}

TPTShellCombo::TPTShellCombo(TComponent* owner) : TPTCustomImageCombo(owner) {
    SetBounds(Left(), Top(), 177, Height());
    smallImages_.ShareImages(GetSysImageList(false));
    SetImages(&smallImages_);
    folder_.OnChange = [this] { FolderChanged(); };
}

TPTShellCombo::~TPTShellCombo() { SetImages(nullptr); }

TPTShComboData* TPTShellCombo::ShComboData(int index) const {
    TPTImageComboItem* item = ImageComboItem(index);
    return item ? dynamic_cast<TPTShComboData*>(item->Data.get()) : nullptr;
}

// The old control forgets this combo; a new one is told of it.
template <typename Control>
void TPTShellCombo::Link(Control*& field, Control* control, void (Control::*tell)(TPTShellCombo*)) {
    if (field && field != control) {
        (field->*tell)(nullptr);
        RemoveFreeNotification(field);
    }
    field = control;
    if (!control) return;
    FreeNotification(control);
    (control->*tell)(this);
}

void TPTShellCombo::SetShellList(TPTShellList* list) {
    if (!list || !linkedTree_) Link(linkedList_, list, &TPTShellList::SetLinkedCombo);
}

void TPTShellCombo::SetShellTree(TPTShellTree* tree) {
    if (tree && linkedList_) return;
    Link(linkedTree_, tree, &TPTShellTree::LinkShellCombo);
    if (tree && tree->Selected()) TreeNodeSelected(tree->CurrentFolder().GetIdList());
}

void TPTShellCombo::Notification(TComponent* component, TOperation operation) {
    TPTCustomImageCombo::Notification(component, operation);
    if (operation != TOperation::Remove) return;
    if (component == linkedTree_) linkedTree_ = nullptr;
    if (component == linkedList_) linkedList_ = nullptr;
}

void TPTShellCombo::TreeNodeSelected(LPCITEMIDLIST absolute) { folder_.SetIdList(absolute); }

void TPTShellCombo::FolderChanged() {
    if (folderChangeLock_ > 0) return;
    TLock lock(folderChangeLock_);
    HandFolderToLinks();
    FillItems();
}

void TPTShellCombo::HandFolderToLinks() {
    if (linkedTree_) linkedTree_->SetFolder(folder_);
    else if (linkedList_) linkedList_->Folder().SetIdList(folder_.GetIdList());
}

void TPTShellCombo::FillItems() {
    if (!HandleAllocated()) return;
    TLock lock(folderChangeLock_);
    SetItemIndex(-1);
    Items().Clear();
    TFillState fill;
    TPTIdListArray levels(folder_.GetIdList());
    for (int i = 0; i < levels.Count(); ++i) fill.Path.push_back(levels.Item(i));
    ComPtr<IShellFolder> desktop = GetDesktopFolder();
    if (!desktop) throw EOleSysError(E_FAIL);
    if ((options_ & ptscoDeferredFill) && !fullyFilled_) FillDeferred(folder_.GetIdList());
    else FillLevel(fill, desktop.Get(), nullptr, -1, true);
    if (ItemIndex() < 0 && Items().Count() > 0) SetItemIndex(0);
}

void TPTShellCombo::FillDeferred(LPCITEMIDLIST idList) {
    TIdList absolute = CopyIdList(idList);
    std::wstring name = IdListSize(absolute.get()) <= 2
                            ? GetDisplayName(nullptr, absolute.get(), TDisplayNameKind::Normal)
                            : GetIdListDisplayName(absolute.get());
    TPTImageComboItem* item = AddItem(name, GetSysIconIndex(absolute.get(), SHGFI_SMALLICON | SHGFI_OPENICON), 0);
    SetItemIndex(item->Index);
}

// Level -1 starts at the desktop; the children of a folder are listed at
// its level, the one on the way to the current folder opened below it.
void TPTShellCombo::FillLevel(TFillState& fill, IShellFolder* folder, LPCITEMIDLIST parent, int level,
                              bool parentOnPath) {
    if (!fill.MyComputer) {
        LPITEMIDLIST computer = nullptr;
        Check(SHGetSpecialFolderLocation(TopFormHandle(Handle()), CSIDL_DRIVES, &computer));
        fill.MyComputer.reset(computer);
    }
    if (level < 0) {
        TIdList desktop = CopyIdList(nullptr);
        TPTImageComboItem* item = AddItem(GetDisplayName(nullptr, desktop.get(), TDisplayNameKind::Normal),
                                          GetSysIconIndex(desktop.get(), SHGFI_SMALLICON), 0);
        item->Data = std::make_unique<TPTShComboData>(folder, nullptr, nullptr);
        level = 1;
    }
    ComPtr<IEnumIDList> items;
    HRESULT result = folder->EnumObjects(TopFormHandle(Handle()), SHCONTF_FOLDERS, &items);
    if (result != S_OK) throw EOleSysError(FAILED(result) ? result : E_FAIL);
    std::vector<TIdList> children;
    for (LPITEMIDLIST item; (result = items->Next(1, &item, nullptr)) == S_OK;) children.emplace_back(item);
    Check(result);
    SortPidls(folder, children);
    const size_t depth = static_cast<size_t>(level);
    for (const TIdList& child : children) {
        const SFGAOF attributes = AttributesOf(folder, child.get(), LevelAttributes);
        if (!(options_ & ptscoNonFilesystemAncestors) && !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
            continue;
        if (!IncludeFolder(folder, parent, level, attributes, child.get())) continue;
        TIdList absolute = AppendIdList(parent, child.get());
        const bool onPath = parentOnPath && fill.Path.size() >= depth &&
                            SameItem(folder, child.get(), fill.Path[depth - 1].get());
        const bool current = onPath && fill.Path.size() == depth;
        const bool myComputer = level == 1 && CompareIdLists(absolute.get(), fill.MyComputer.get()) == 0;
        AddShellItem(folder, parent, child.get(), level, attributes, current);
        if (onPath && !current && !myComputer) AddPathBelow(fill, folder, parent, child.get(), level);
        if (myComputer) FillLevel(fill, BindChild(folder, child.get()).Get(), absolute.get(), 2, onPath);
    }
}

// The levels of the current folder below Item (one of Folder's), each one
// deeper; the last is the current folder.
void TPTShellCombo::AddPathBelow(TFillState& fill, IShellFolder* folder, LPCITEMIDLIST parent, LPCITEMIDLIST item,
                                 int level) {
    ComPtr<IShellFolder> current = BindChild(folder, item);
    TIdList currentList = AppendIdList(parent, item);
    for (size_t i = static_cast<size_t>(level); i < fill.Path.size(); ++i) {
        LPCITEMIDLIST next = fill.Path[i].get();
        const bool last = i + 1 == fill.Path.size();
        AddShellItem(current.Get(), currentList.get(), next, static_cast<int>(i) + 1,
                     AttributesOf(current.Get(), next, PathAttributes), last);
        if (last) break;
        current = BindChild(current.Get(), next);
        currentList = AppendIdList(currentList.get(), next);
    }
}

// The current folder gets its name and open icon now; the others when they
// are first drawn.
TPTImageComboItem* TPTShellCombo::AddShellItem(IShellFolder* folder, LPCITEMIDLIST parent, LPCITEMIDLIST item,
                                               int indent, SFGAOF attributes, bool current) {
    auto data = std::make_unique<TPTShComboData>(folder, parent, item);
    std::wstring text;
    int image = -1;
    if (current) {
        text = DisplayNameWithFlags(folder, item, SHGDN_INFOLDER | SHGDN_FORADDRESSBAR);
        image = GetSysIconIndex(data->AbsoluteIdList(), SHGFI_SMALLICON | SHGFI_OPENICON);
    }
    TPTImageComboItem* entry = AddItem(text, image, indent);
    entry->Data = std::move(data);
    if (attributes & SFGAO_SHARE) entry->SetOverlayIndex(0);
    else if (attributes & SFGAO_LINK) entry->SetOverlayIndex(1);
    if (current) SetItemIndex(entry->Index);
    return entry;
}

void TPTShellCombo::PrepareItem(TPTImageComboItem& item) {
    auto* data = dynamic_cast<TPTShComboData*>(item.Data.get());
    if (!data) return;
    if (item.Text().empty())
        item.SetText(GetDisplayName(data->ParentFolder(), data->RelativeIdList(), TDisplayNameKind::InFolder));
    if (item.ImageIndex() == -1) item.SetImageIndex(GetSysIconIndex(data->AbsoluteIdList(), SHGFI_SMALLICON));
}

void TPTShellCombo::DoSelEndOk() {
    TPTCustomImageCombo::DoSelEndOk();
    int index = ItemIndex();
    if (TPTShComboData* data = index >= 0 ? ShComboData(index) : nullptr) folder_.SetIdList(data->AbsoluteIdList());
}

void TPTShellCombo::GoUp(int levels) {
    const int selected = ItemIndex();
    if (selected < 0) return;
    const int indent = ImageComboItem(selected)->Indent;
    int index = selected;
    while (index > 0 && ImageComboItem(index)->Indent >= indent - levels + 1) --index;
    if (index == selected) return;
    if (TPTShComboData* data = ShComboData(index)) folder_.SetIdList(data->AbsoluteIdList());
}

// The list takes the room below the control; a deferred fill is made whole.
void TPTShellCombo::DropDown() {
    if (autoDropDownCount_) {
        RECT bounds;
        GetWindowRect(Handle(), &bounds);
        const int below = GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(bounds.bottom) - 1;
        SetDropDownCount(std::max(1, below / std::max(1, ItemHeight())));
    }
    if ((options_ & ptscoDeferredFill) && !fullyFilled_) {
        HCURSOR old = ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        fullyFilled_ = true;
        try {
            FillItems();
        } catch (...) {
            ::SetCursor(old);
            throw;
        }
        ::SetCursor(old);
    }
    TPTCustomImageCombo::DropDown();
}

void TPTShellCombo::CreateWnd() {
    TPTCustomImageCombo::CreateWnd();
    if (!InState(csLoading) && (options_ & ptscoAutofill)) FillItems();
}

void TPTShellCombo::Loaded() {
    TPTCustomImageCombo::Loaded();
    if (!(options_ & ptscoAutofill)) return;
    TLock lock(folderChangeLock_);
    FillItems();
    if (linkedTree_) {
        linkedTree_->SetFolder(folder_);
        linkedTree_->RefreshTree();
    } else if (linkedList_) {
        linkedList_->Folder().Assign(folder_);
    }
}

LRESULT TPTShellCombo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) fullyFilled_ = false;
    return TPTCustomImageCombo::WndProc(message, wParam, lParam);
}

}  // namespace kf
