#include "ui/ListView.h"

#include "engine/core/Text.h"
#include "ui/ComCtrls.h"
#include "ui/DataCursor.h"
#include "ui/PropertyTables.h"
#include "ui/StreamValue.h"
#include "ui/UiError.h"

namespace kf {

namespace {

void CheckItemIndex(int index, int limit) {
    if (index < 0 || index > limit) throw EInvalidOperation(L"List index out of bounds (" + IntToText(index) + L")");
}

constexpr std::wstring_view ViewStyleNames[] = {L"vsIcon", L"vsSmallIcon", L"vsList", L"vsReport"};
constexpr TTypeInfo TypeViewStyle = EnumType(L"TViewStyle", ViewStyleNames);
constexpr DWORD ViewStyles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
constexpr int ColumnFormats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};

TListItem ReadItem(TDataCursor& data, bool wide) {
    TListItem item;
    item.ImageIndex = data.Int32();
    item.StateIndex = data.Int32();
    data.Int32();  // the overlay index: these list views have no overlay images
    int32_t subItems = data.Int32();
    data.Int32();  // the data value, a pointer of the program that wrote it
    item.Caption = data.Text(data.Byte(), wide);
    if (subItems < 0 || static_cast<size_t>(subItems) > data.Remaining()) DamagedData();
    for (int32_t i = 0; i < subItems; ++i) item.SubItems.push_back(data.Text(data.Byte(), wide));
    return item;
}

template <bool Wide>
void ReadItems(TObject& object, const TStreamValue& value) {
    static_cast<TListItems&>(object).ReadData(BinaryData(value), Wide);
}

}  // namespace

const TClassInfo& TListItems::StaticClassInfo() {
    static const TDefinedProp defined[] = {{L"ItemData", &ReadItems<true>}, {L"Data", &ReadItems<false>}};
    static const TClassInfo info{L"TListItems", &TPersistent::StaticClassInfo(), nullptr, {}, defined};
    return info;
}

void TListItems::SetItem(int index, const TListItem& item) {
    CheckItemIndex(index, Count() - 1);
    items_.at(static_cast<size_t>(index)) = item;
    owner_.SetItemTexts(index);
}

void TListItems::Add(const TListItem& item) { Insert(Count(), item); }

void TListItems::Insert(int index, const TListItem& item) {
    CheckItemIndex(index, Count());
    items_.insert(items_.begin() + index, item);
    owner_.InsertItem(index);
}

void TListItems::Delete(int index) {
    CheckItemIndex(index, Count() - 1);
    items_.erase(items_.begin() + index);
    if (owner_.HandleAllocated()) SendMessageW(owner_.Handle(), LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
}

void TListItems::Clear() {
    items_.clear();
    if (owner_.HandleAllocated()) SendMessageW(owner_.Handle(), LVM_DELETEALLITEMS, 0, 0);
}

void TListItems::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TListItems*>(&source);
    if (!other) return TPersistent::Assign(source);
    std::vector<TListItem> copy = other->items_;
    Clear();
    for (const TListItem& item : copy) Add(item);
}

void TListItems::ReadData(std::span<const uint8_t> data, bool wide) {
    TDataCursor cursor(data);
    if (static_cast<uint32_t>(cursor.Int32()) != data.size()) DamagedData();
    int32_t count = cursor.Int32();
    if (count < 0 || static_cast<size_t>(count) > cursor.Remaining()) DamagedData();
    std::vector<TListItem> read;
    for (int32_t i = 0; i < count; ++i) read.push_back(ReadItem(cursor, wide));
    if (!cursor.AtEnd()) {
        for (TListItem& item : read)
            for (size_t i = 0; i < item.SubItems.size(); ++i) item.SubItemImages.push_back(cursor.Int32());
    }
    if (!cursor.AtEnd()) DamagedData();
    Clear();
    for (const TListItem& item : read) Add(item);
}

const TClassInfo& TListColumn::StaticClassInfo() {
    using C = TListColumn;
    static const TPropInfo props[] = {
        Prop<&C::Caption>(L"Caption", TypeString),
        Prop<&C::Width>(L"Width", TypeInteger, 50),
        Prop<&C::Alignment>(L"Alignment", TypeAlignment, 0),
        Prop<&C::AutoSize>(L"AutoSize", TypeBoolean, 0),
    };
    static const TClassInfo info{L"TListColumn", &TCollectionItem::StaticClassInfo(), nullptr, props};
    return info;
}

const TClassInfo& TIconOptions::StaticClassInfo() {
    static constexpr std::wstring_view ArrangementNames[] = {L"iaTop", L"iaLeft"};
    static constexpr TTypeInfo TypeIconArrangement = EnumType(L"TIconArrangement", ArrangementNames);
    static constexpr TPropInfo props[] = {
        KeptProp<L"Arrangement", TypeIconArrangement>(),
        KeptProp<L"AutoArrange", TypeBoolean>(),
        KeptProp<L"WrapText", TypeBoolean, 1>(),
    };
    static const TClassInfo info{L"TIconOptions", &TPersistent::StaticClassInfo(), nullptr, props};
    return info;
}

const TClassInfo& TListGroup::StaticClassInfo() {
    static constexpr std::wstring_view StateNames[] = {L"lgsNormal", L"lgsHidden", L"lgsCollapsed", L"lgsNoHeader",
                                                       L"lgsCollapsible", L"lgsFocused", L"lgsSelected",
                                                       L"lgsSubseted", L"lgsSubSetLinkFocused"};
    static constexpr TTypeInfo TypeGroupState = EnumType(L"TListGroupState", StateNames);
    static constexpr TTypeInfo TypeGroupStates = SetType(L"TListGroupStateSet", TypeGroupState);
    static constexpr TPropInfo props[] = {
        KeptProp<L"Header", TypeString>(),       KeptProp<L"Footer", TypeString>(),
        KeptProp<L"GroupID", TypeInteger>(),     KeptProp<L"State", TypeGroupStates>(),
        KeptProp<L"HeaderAlign", TypeAlignment>(), KeptProp<L"FooterAlign", TypeAlignment>(),
        KeptProp<L"Subtitle", TypeString>(),     KeptProp<L"TitleImage", TypeInteger, -1>(),
    };
    static const TClassInfo info{L"TListGroup", &TCollectionItem::StaticClassInfo(), nullptr, props};
    return info;
}

struct ListViewProps {
    using V = TListView;
    static constexpr TTypeInfo TypeListItems = ClassTypeInfo(L"TListItems", &TListItems::StaticClassInfo);
    static constexpr auto List = JoinProps(CommonWinControlProps, std::array<TPropInfo, 10>{
        ReadOnlyProp<&V::ColumnsObject>(L"Columns", TypeCollection),
        ReadOnlyProp<&V::ItemsObject>(L"Items", TypeListItems),
        Prop<&V::ViewStyle, &V::SetViewStyle>(L"ViewStyle", TypeViewStyle, 0),
        Prop<&V::RowSelect, &V::SetRowSelect>(L"RowSelect", TypeBoolean, 0),
        Prop<&V::GridLines, &V::SetGridLines>(L"GridLines", TypeBoolean, 0),
        Prop<&V::Checkboxes, &V::SetCheckboxes>(L"Checkboxes", TypeBoolean, 0),
        Prop<&V::ShowColumnHeaders, &V::SetShowColumnHeaders>(L"ShowColumnHeaders", TypeBoolean, 1),
        Prop<&V::ReadOnly, &V::SetReadOnly>(L"ReadOnly", TypeBoolean, 0),
        Prop<&V::HideSelection, &V::SetHideSelection>(L"HideSelection", TypeBoolean, 1),
        Prop<&V::OnSelectItem>(L"OnSelectItem", TypeLVSelectItemEvent),
    });
};

const TClassInfo& TListView::StaticClassInfo() {
    static const TClassInfo info{L"TListView", &TWinControl::StaticClassInfo(), &Construct<TListView>,
                                 ListViewProps::List};
    return info;
}

TListView::TListView(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 250, 150);
    SetTabStop(true);
    SetColor(clWindow);
    columns_.OnChange = TNotifyEvent::Bind<&TListView::ColumnsChanged>(this);
}

void TListView::CreateParams(TCreateParams& params) {
    InitCommonControlClasses(ICC_LISTVIEW_CLASSES);
    TWinControl::CreateParams(params);
    params.UseSystemClass(WC_LISTVIEWW);
    params.ExStyle |= WS_EX_CLIENTEDGE;
    // One item is selected at a time.
    params.Style |= ViewStyles[static_cast<int>(viewStyle_)] | LVS_SHAREIMAGELISTS | LVS_SINGLESEL;
    if (!hideSelection_) params.Style |= LVS_SHOWSELALWAYS;
    if (!showColumnHeaders_) params.Style |= LVS_NOCOLUMNHEADER;
    if (!readOnly_) params.Style |= LVS_EDITLABELS;
}

void TListView::CreateWnd() {
    TWinControl::CreateWnd();
    ApplyExtendedStyle();
    InsertColumns();
    for (int i = 0; i < items_.Count(); ++i) InsertItem(i);
}

void TListView::ApplyExtendedStyle() {
    if (!HandleAllocated()) return;
    // Sub-items show their images, when they have any.
    DWORD style = LVS_EX_SUBITEMIMAGES | (rowSelect_ ? LVS_EX_FULLROWSELECT : 0) | (gridLines_ ? LVS_EX_GRIDLINES : 0) |
                  (checkboxes_ ? LVS_EX_CHECKBOXES : 0);
    SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE,
                 LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES, style);
}

// Rebuilt without drawing: a list view redrawn after each removed and added
// column takes several times as long; it repaints itself once redrawing is
// back on.
void TListView::ColumnsChanged(TObject*) {
    if (!HandleAllocated()) return;
    SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    while (SendMessageW(Handle(), LVM_DELETECOLUMN, 0, 0)) {
    }
    InsertColumns();
    SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
}

void TListView::InsertColumns() {
    for (int i = 0; i < columns_.Count(); ++i) {
        TListColumn& c = Column(i);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = c.Caption.data();
        column.cx = c.Width;
        column.fmt = ColumnFormats[static_cast<int>(c.Alignment)];
        SendMessageW(Handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
}

void TListView::InsertItem(int index) {
    if (!HandleAllocated()) return;
    LVITEMW item{};
    item.iItem = index;
    SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SetItemTexts(index);
}

// The window's item at Index takes the caption, sub-items and images.
void TListView::SetItemTexts(int index) {
    if (!HandleAllocated()) return;
    TListItem source = items_.Item(index);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = source.Caption.data();
    item.iImage = source.ImageIndex;
    SendMessageW(Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (size_t sub = 0; sub < source.SubItems.size(); ++sub) {
        LVITEMW subItem{};
        subItem.mask = LVIF_TEXT | (sub < source.SubItemImages.size() ? LVIF_IMAGE : 0);
        subItem.iItem = index;
        subItem.iSubItem = static_cast<int>(sub + 1);
        subItem.pszText = source.SubItems[sub].data();
        if (subItem.mask & LVIF_IMAGE) subItem.iImage = source.SubItemImages[sub];
        SendMessageW(Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&subItem));
    }
    if (checkboxes_) ListView_SetCheckState(Handle(), index, source.Checked);
}

int TListView::Selected() const {
    if (!HandleAllocated()) return -1;
    return static_cast<int>(SendMessageW(ExistingHandle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TListView::SetSelected(int index) {
    if (!HandleAllocated()) return;
    ListView_SetItemState(Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (index < 0) return;
    ListView_SetItemState(Handle(), index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(Handle(), index, FALSE);
}

LRESULT TListView::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_NOTIFY) {
        auto* notice = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (notice->hdr.code == LVN_ITEMCHANGED && (notice->uChanged & LVIF_STATE) &&
            ((notice->uOldState ^ notice->uNewState) & LVIS_SELECTED))
            OnSelectItem(this, notice->iItem, (notice->uNewState & LVIS_SELECTED) != 0);
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

// The list view takes a new view in place, keeping its items.
void TListView::SetViewStyle(TViewStyle style) {
    viewStyle_ = style;
    SetStyleBits(LVS_TYPEMASK, false);
    SetStyleBits(ViewStyles[static_cast<int>(style)], true);
}
void TListView::SetRowSelect(bool rowSelect) { rowSelect_ = rowSelect, ApplyExtendedStyle(); }
void TListView::SetGridLines(bool gridLines) { gridLines_ = gridLines, ApplyExtendedStyle(); }
void TListView::SetCheckboxes(bool checkboxes) { checkboxes_ = checkboxes, ApplyExtendedStyle(); }
void TListView::SetShowColumnHeaders(bool show) { showColumnHeaders_ = show, RecreateWnd(); }
void TListView::SetReadOnly(bool readOnly) { readOnly_ = readOnly, RecreateWnd(); }
void TListView::SetHideSelection(bool hide) { hideSelection_ = hide, SetStyleBits(LVS_SHOWSELALWAYS, !hide); }

}  // namespace kf
