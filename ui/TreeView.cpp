#include "ui/TreeView.h"

#include <commctrl.h>

#include <algorithm>
#include <unordered_map>

#include "ui/ComCtrls.h"
#include "ui/DataCursor.h"
#include "ui/ImageList.h"
#include "ui/PropertyTables.h"
#include "ui/StreamValue.h"

namespace kf {

namespace {

constexpr int MaxTreeDepth = 64;

// Reads one node record and, after it, its children.
void ReadNode(TDataCursor& data, TTreeNodes& nodes, TTreeNode* parent, int depth, bool wide) {
    if (depth > MaxTreeDepth) DamagedData();
    TDataCursor record(data.Bytes(static_cast<uint32_t>(data.Int32())));
    int32_t fields[6];
    for (int32_t& field : fields) field = record.Int32();
    std::wstring text = record.Text(record.Byte(), wide);
    if (!record.AtEnd()) DamagedData();
    TTreeNode& node = nodes.AddChild(parent, text);
    node.ImageIndex = fields[0], node.SelectedIndex = fields[1], node.StateIndex = fields[2];
    node.OverlayIndex = fields[3];
    int32_t children = fields[5];
    if (children < 0 || static_cast<size_t>(children) > data.Remaining()) DamagedData();
    for (int32_t i = 0; i < children; ++i) ReadNode(data, nodes, &node, depth + 1, wide);
}

template <bool Wide>
void ReadNodes(TObject& object, const TStreamValue& value) {
    static_cast<TTreeNodes&>(object).ReadData(BinaryData(value), Wide);
}

}  // namespace

const TClassInfo& TTreeNodes::StaticClassInfo() {
    static const TDefinedProp defined[] = {{L"NodeData", &ReadNodes<true>}, {L"Data", &ReadNodes<false>}};
    static const TClassInfo info{L"TTreeNodes", &TPersistent::StaticClassInfo(), nullptr, {}, defined};
    return info;
}

TTreeNode& TTreeNodes::AddChild(TTreeNode* parent, const std::wstring& text) {
    auto node = std::make_unique<TTreeNode>();
    node->Text = text;
    node->Parent = parent;
    TTreeNode& added = *node;
    (parent ? parent->Children : roots_).push_back(std::move(node));
    owner_.InsertItem(added);
    return added;
}

void TTreeNodes::Delete(TTreeNode& node) {
    owner_.NodeDeleting(node);
    if (TTreeView::IsInSubtree(owner_.selected_, node)) owner_.selected_ = nullptr;
    if (owner_.HandleAllocated() && node.Item) TreeView_DeleteItem(owner_.Handle(), node.Item);
    auto& siblings = node.Parent ? node.Parent->Children : roots_;
    std::erase_if(siblings, [&](const auto& sibling) { return sibling.get() == &node; });
}

void TTreeNodes::Clear() {
    if (owner_.HandleAllocated()) TreeView_DeleteAllItems(owner_.Handle());
    owner_.selected_ = nullptr;
    roots_.clear();
}

void TTreeNodes::Move(TTreeNode& node, TTreeNode* parent, const TTreeNode* before) {
    if (owner_.HandleAllocated() && node.Item) TreeView_DeleteItem(owner_.Handle(), node.Item);
    auto& from = node.Parent ? node.Parent->Children : roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& sibling) { return sibling.get() == &node; });
    std::unique_ptr<TTreeNode> moved = std::move(*it);
    from.erase(it);
    auto& to = parent ? parent->Children : roots_;
    node.Parent = parent;
    to.insert(std::find_if(to.begin(), to.end(), [&](const auto& sibling) { return sibling.get() == before; }),
              std::move(moved));
    owner_.InsertItem(node);
}

namespace {

std::unique_ptr<TTreeNode> CopyNode(const TTreeNode& source, TTreeNode* parent) {
    auto copy = std::make_unique<TTreeNode>();
    copy->Text = source.Text;
    copy->ImageIndex = source.ImageIndex, copy->SelectedIndex = source.SelectedIndex;
    copy->StateIndex = source.StateIndex, copy->OverlayIndex = source.OverlayIndex;
    copy->Data = source.Data, copy->HasChildren = source.HasChildren;
    copy->Parent = parent;
    for (const auto& child : source.Children) copy->Children.push_back(CopyNode(*child, copy.get()));
    return copy;
}

}  // namespace

void TTreeNodes::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TTreeNodes*>(&source);
    if (!other) return TPersistent::Assign(source);
    if (other == this) return;
    Clear();
    for (const auto& root : other->roots_) roots_.push_back(CopyNode(*root, nullptr));
    for (const auto& root : roots_) owner_.InsertItem(*root);
}

void TTreeNodes::ReadData(std::span<const uint8_t> data, bool wide) {
    TDataCursor cursor(data);
    int32_t count = cursor.Int32();
    if (count < 0 || static_cast<size_t>(count) > data.size()) DamagedData();
    Clear();
    for (int32_t i = 0; i < count; ++i) ReadNode(cursor, *this, nullptr, 0, wide);
    if (!cursor.AtEnd()) DamagedData();
}

struct TreeViewProps {
    using T = TTreeView;
    using K = KeptControlProps;
    static constexpr TTypeInfo TypeTreeNodes = ClassTypeInfo(L"TTreeNodes", &TTreeNodes::StaticClassInfo);
    static constexpr TTypeInfo TypeTVEditingEvent = MethodType(L"TTVEditingEvent");
    static constexpr TTypeInfo TypeTVChangingEvent = MethodType(L"TTVChangingEvent");
    static constexpr TTypeInfo TypeTVCustomDrawEvent = MethodType(L"TTVCustomDrawEvent");
    static constexpr TTypeInfo TypeTVCustomDrawItemEvent = MethodType(L"TTVCustomDrawItemEvent");
    static constexpr TTypeInfo TypeTVAdvancedCustomDrawEvent = MethodType(L"TTVAdvancedCustomDrawEvent");
    static constexpr TTypeInfo TypeTVAdvancedCustomDrawItemEvent = MethodType(L"TTVAdvancedCustomDrawItemEvent");
    static constexpr TTypeInfo TypeTVCreateNodeClassEvent = MethodType(L"TTVCreateNodeClassEvent");
    static constexpr std::wstring_view MultiSelectStyleNames[] = {L"msControlSelect", L"msShiftSelect",
                                                                  L"msVisibleOnly", L"msSiblingOnly"};
    static constexpr TTypeInfo TypeMultiSelectStyle = EnumType(L"TMultiSelectStyles", MultiSelectStyleNames);
    static constexpr TTypeInfo TypeMultiSelectStyles = SetType(L"TMultiSelect", TypeMultiSelectStyle);
    // Read and kept only: the plain tree view of this layer draws and
    // selects one way.
    static constexpr TPropInfo Kept[] = {
        ControlProps::BiDiMode, ControlProps::ParentBiDiMode,
        K::BorderStyle, K::Ctl3D, K::ParentCtl3D, K::StateImages, K::BorderWidth, K::HotTrack, K::MultiSelect,
        K::BevelEdges, K::BevelInner, K::BevelOuter, K::BevelKind, K::BevelWidth,
        K::OnMouseWheel, K::OnMouseWheelDown, K::OnMouseWheelUp, K::OnMouseEnter, K::OnMouseLeave,
        KeptProp<L"RightClickSelect", TypeBoolean>(), KeptProp<L"AutoExpand", TypeBoolean>(),
        KeptProp<L"ChangeDelay", TypeInteger>(), KeptProp<L"RowSelect", TypeBoolean>(),
        KeptProp<L"ToolTips", TypeBoolean, 1>(), KeptProp<L"MultiSelectStyle", TypeMultiSelectStyles, 1>(),
        KeptProp<L"OnEditing", TypeTVEditingEvent>(), KeptProp<L"OnChanging", TypeTVChangingEvent>(),
        KeptProp<L"OnDeletion", TypeTVExpandedEvent>(), KeptProp<L"OnAddition", TypeTVExpandedEvent>(),
        KeptProp<L"OnCustomDraw", TypeTVCustomDrawEvent>(), KeptProp<L"OnCustomDrawItem", TypeTVCustomDrawItemEvent>(),
        KeptProp<L"OnAdvancedCustomDraw", TypeTVAdvancedCustomDrawEvent>(),
        KeptProp<L"OnAdvancedCustomDrawItem", TypeTVAdvancedCustomDrawItemEvent>(),
        KeptProp<L"OnCreateNodeClass", TypeTVCreateNodeClassEvent>(),
    };
    static constexpr auto List = JoinProps(JoinProps(CommonWinControlProps, std::to_array(Kept)), std::array<TPropInfo, 14>{
        ReadOnlyProp<&T::ItemsObject>(L"Items", TypeTreeNodes),
        Prop<&T::Indent, &T::SetIndent>(L"Indent", TypeInteger, 19),
        Prop<&T::OnExpanding>(L"OnExpanding", TypeTVExpandingEvent),
        Prop<&T::OnExpanded>(L"OnExpanded", TypeTVExpandedEvent),
        Prop<&T::OnCollapsing>(L"OnCollapsing", TypeTVExpandingEvent),
        Prop<&T::OnCollapsed>(L"OnCollapsed", TypeTVExpandedEvent),
        Prop<&T::ShowLines, &T::SetShowLines>(L"ShowLines", TypeBoolean, 1),
        Prop<&T::ShowRoot, &T::SetShowRoot>(L"ShowRoot", TypeBoolean, 1),
        Prop<&T::ShowButtons, &T::SetShowButtons>(L"ShowButtons", TypeBoolean, 1),
        Prop<&T::ReadOnly, &T::SetReadOnly>(L"ReadOnly", TypeBoolean, 0),
        Prop<&T::HideSelection, &T::SetHideSelection>(L"HideSelection", TypeBoolean, 1),
        Prop<&T::OnChange>(L"OnChange", TypeTVChangedEvent),
        Prop<&T::OnGetImageIndex>(L"OnGetImageIndex", TypeTVChangedEvent),
        Prop<&T::OnGetSelectedIndex>(L"OnGetSelectedIndex", TypeTVChangedEvent),
    });
};

const TClassInfo& TTreeView::StaticClassInfo() {
    static const TClassInfo info{L"TTreeView", &TWinControl::StaticClassInfo(), &Construct<TTreeView>,
                                 TreeViewProps::List};
    return info;
}

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
}

void TTreeView::CreateParams(TCreateParams& params) {
    InitCommonControlClasses(ICC_TREEVIEW_CLASSES);
    TWinControl::CreateParams(params);
    params.UseSystemClass(WC_TREEVIEWW);
    params.ExStyle |= WS_EX_CLIENTEDGE;
    if (showLines_) params.Style |= TVS_HASLINES;
    if (showRoot_) params.Style |= TVS_LINESATROOT;
    if (showButtons_) params.Style |= TVS_HASBUTTONS;
    if (!readOnly_) params.Style |= TVS_EDITLABELS;
    if (!hideSelection_) params.Style |= TVS_SHOWSELALWAYS;
}

void TTreeView::CreateWnd() {
    TWinControl::CreateWnd();
    if (images_) TreeView_SetImageList(Handle(), images_->Handle(), TVSIL_NORMAL);
    TreeView_SetIndent(Handle(), indent_);
    for (const auto& root : items_.Roots()) InsertItem(*root);
    if (selected_ && selected_->Item) TreeView_SelectItem(Handle(), selected_->Item);
}

void TTreeView::SetSelected(TTreeNode* node) {
    if (HandleAllocated() && node && node->Item) {
        // The window's change notice raises OnChange.
        TreeView_SelectItem(Handle(), node->Item);
        return;
    }
    selected_ = node;
    OnChange(this, node);
}

namespace {

void ExpandAll(HWND window, const TTreeNode& node) {
    if (node.Item && !node.Children.empty()) TreeView_Expand(window, node.Item, TVE_EXPAND);
    for (const auto& child : node.Children) ExpandAll(window, *child);
}

}  // namespace

void TTreeView::Expand(TTreeNode& node) {
    if (HandleAllocated() && node.Item) TreeView_Expand(Handle(), node.Item, TVE_EXPAND);
}

void TTreeView::FullExpand() {
    if (!HandleAllocated()) return;
    for (const auto& root : items_.Roots()) ExpandAll(Handle(), *root);
}

std::wstring TTreeView::NodePath(const TTreeNode& node, wchar_t separator) {
    std::wstring path = node.Text;
    for (const TTreeNode* parent = node.Parent; parent; parent = parent->Parent) path = parent->Text + separator + path;
    return path;
}

RECT TTreeView::NodeTextRect(const TTreeNode& node) {
    RECT rect{};
    if (!HandleAllocated() || !node.Item || !TreeView_GetItemRect(Handle(), node.Item, &rect, TRUE)) return RECT{};
    MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool TTreeView::HitsNodeIcon(const TTreeNode& node, int x, int y) {
    if (!HandleAllocated() || !node.Item) return false;
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    TreeView_HitTest(Handle(), &hit);
    return hit.hItem == node.Item && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMSTATEICON));
}

// The window asks for the images of items inserted without them; the node
// is the item's parameter, or found through its handle when the request
// carries none.
void TTreeView::GetDisplayInfo(TVITEMW& item) {
    auto* node = reinterpret_cast<TTreeNode*>(item.lParam);
    if (!node && item.hItem && HandleAllocated()) {
        TVITEMW stored{};
        stored.mask = TVIF_PARAM;
        stored.hItem = item.hItem;
        if (TreeView_GetItem(Handle(), &stored)) node = reinterpret_cast<TTreeNode*>(stored.lParam);
    }
    if (!node) return;
    if (item.mask & TVIF_IMAGE) {
        GetImageIndex(*node);
        item.iImage = node->ImageIndex;
    }
    if (item.mask & TVIF_SELECTEDIMAGE) {
        GetSelectedIndex(*node);
        item.iSelectedImage = node->SelectedIndex;
    }
}

LRESULT TTreeView::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CN_NOTIFY: {
        if (reinterpret_cast<NMHDR*>(lParam)->code == TVN_GETDISPINFOW) {
            GetDisplayInfo(reinterpret_cast<NMTVDISPINFOW*>(lParam)->item);
            return 0;
        }
        auto* notice = reinterpret_cast<NMTREEVIEWW*>(lParam);
        if (notice->hdr.code == TVN_BEGINDRAGW) {
            SetSelected(reinterpret_cast<TTreeNode*>(notice->itemNew.lParam));
            TObject* dragObject = nullptr;
            OnStartDrag(this, dragObject);
            return 0;
        }
        if (notice->hdr.code == TVN_ITEMEXPANDINGW || notice->hdr.code == TVN_ITEMEXPANDEDW) return Expansion(*notice);
        if (notice->hdr.code != TVN_SELCHANGEDW) break;
        selected_ = reinterpret_cast<TTreeNode*>(notice->itemNew.lParam);
        OnChange(this, selected_);
        return 0;
    }
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

LRESULT TTreeView::Expansion(const NMTREEVIEWW& notice) {
    auto* node = reinterpret_cast<TTreeNode*>(notice.itemNew.lParam);
    constexpr UINT ActionMask = 3;  // the action beside the flags of a partial expansion
    const bool opening = (notice.action & ActionMask) == TVE_EXPAND;
    if (!node) return 0;
    if (notice.hdr.code == TVN_ITEMEXPANDEDW) {
        (opening ? OnExpanded : OnCollapsed)(this, node);
        return 0;
    }
    bool allow = true;
    (opening ? OnExpanding : OnCollapsing)(this, node, allow);
    return allow ? FALSE : TRUE;
}

int TTreeView::Indent() const {
    return HandleAllocated() ? static_cast<int>(TreeView_GetIndent(ExistingHandle())) : indent_;
}

void TTreeView::SetIndent(int indent) {
    indent_ = indent;
    if (HandleAllocated()) TreeView_SetIndent(Handle(), indent);
}

void TTreeView::InsertItem(TTreeNode& node) {
    if (!HandleAllocated()) return;
    TVINSERTSTRUCTW insert{};
    insert.hParent = node.Parent ? node.Parent->Item : TVI_ROOT;
    const auto& siblings = node.Parent ? node.Parent->Children : items_.roots_;
    auto place = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == &node; });
    HTREEITEM previous = place == siblings.begin() ? TVI_FIRST : (*std::prev(place))->Item;
    insert.hInsertAfter = previous ? previous : TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.iImage = node.ImageIndex;
    insert.item.iSelectedImage = node.SelectedIndex;
    insert.item.pszText = node.Text.data();
    insert.item.lParam = reinterpret_cast<LPARAM>(&node);
    if (node.HasChildren) insert.item.mask |= TVIF_CHILDREN, insert.item.cChildren = 1;
    node.Item = reinterpret_cast<HTREEITEM>(
        SendMessageW(Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    for (const auto& child : node.Children) InsertItem(*child);
    if (node.Parent && node.Parent->Item) TreeView_Expand(Handle(), node.Parent->Item, TVE_EXPAND);
}

namespace {

int CALLBACK CompareByPlace(LPARAM a, LPARAM b, LPARAM places) {
    const auto& at = *reinterpret_cast<const std::unordered_map<LPARAM, int>*>(places);
    return at.at(a) - at.at(b);
}

}  // namespace

bool TTreeView::IsInSubtree(const TTreeNode* node, const TTreeNode& ancestor) {
    for (; node; node = node->Parent)
        if (node == &ancestor) return true;
    return false;
}

void TTreeView::SortChildren(TTreeNode* parent, const std::function<bool(const TTreeNode&, const TTreeNode&)>& less) {
    auto& children = parent ? parent->Children : items_.roots_;
    std::stable_sort(children.begin(), children.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
    if (!HandleAllocated() || (parent && !parent->Item)) return;
    // The window orders its items by their place in Children.
    std::unordered_map<LPARAM, int> place;
    for (size_t i = 0; i < children.size(); ++i) place[reinterpret_cast<LPARAM>(children[i].get())] = static_cast<int>(i);
    TVSORTCB sort{};
    sort.hParent = parent ? parent->Item : TVI_ROOT;
    sort.lpfnCompare = &CompareByPlace;
    sort.lParam = reinterpret_cast<LPARAM>(&place);
    TreeView_SortChildrenCB(Handle(), &sort, FALSE);
}

void TTreeView::SetShowLines(bool show) { showLines_ = show, RecreateWnd(); }
void TTreeView::SetShowRoot(bool show) { showRoot_ = show, RecreateWnd(); }
void TTreeView::SetShowButtons(bool show) { showButtons_ = show, RecreateWnd(); }
void TTreeView::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    SetStyleBits(TVS_EDITLABELS, !readOnly);
}

void TTreeView::SetNodeImage(TTreeNode& node, int index) {
    node.ImageIndex = node.SelectedIndex = index;
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.iImage = item.iSelectedImage = index;
    UpdateNodeItem(node, item);
}

void TTreeView::SetNodeHasChildren(TTreeNode& node, bool hasChildren) {
    node.HasChildren = hasChildren;
    TVITEMW item{};
    item.mask = TVIF_CHILDREN;
    item.cChildren = hasChildren ? 1 : 0;
    UpdateNodeItem(node, item);
}

void TTreeView::SetImages(TImageList* images) {
    images_ = images;
    if (HandleAllocated()) TreeView_SetImageList(Handle(), images ? images->Handle() : nullptr, TVSIL_NORMAL);
}

void TTreeView::SetHideSelection(bool hide) {
    hideSelection_ = hide;
    SetStyleBits(TVS_SHOWSELALWAYS, !hide);
}

void TTreeView::SetNodeText(TTreeNode& node, const std::wstring& text) {
    node.Text = text;
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.pszText = node.Text.data();
    UpdateNodeItem(node, item);
}

void TTreeView::UpdateNodeItem(const TTreeNode& node, TVITEMW item) {
    if (!HandleAllocated() || !node.Item) return;
    item.hItem = node.Item;
    SendMessageW(Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

}  // namespace kf
