#include "ui/ListView.h"

#include "ui/ComCtrls.h"
#include "ui/PropList.h"

namespace kf {

namespace {

constexpr std::wstring_view ViewStyleNames[] = {L"vsIcon", L"vsSmallIcon", L"vsList", L"vsReport"};
constexpr TTypeInfo TypeViewStyle = EnumType(L"TViewStyle", ViewStyleNames);
constexpr DWORD ViewStyles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
constexpr int ColumnFormats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};

}  // namespace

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

struct ListViewProps {
    using V = TListView;
    static constexpr auto List = JoinProps(CommonWinControlProps, std::array<TPropInfo, 7>{
        ReadOnlyProp<&V::ColumnsObject>(L"Columns", TypeCollection),
        Prop<&V::ViewStyle, &V::SetViewStyle>(L"ViewStyle", TypeViewStyle, 0),
        Prop<&V::RowSelect, &V::SetRowSelect>(L"RowSelect", TypeBoolean, 0),
        Prop<&V::GridLines, &V::SetGridLines>(L"GridLines", TypeBoolean, 0),
        Prop<&V::Checkboxes, &V::SetCheckboxes>(L"Checkboxes", TypeBoolean, 0),
        Prop<&V::ShowColumnHeaders, &V::SetShowColumnHeaders>(L"ShowColumnHeaders", TypeBoolean, 1),
        Prop<&V::ReadOnly, &V::SetReadOnly>(L"ReadOnly", TypeBoolean, 0),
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
    params.Style |= ViewStyles[static_cast<int>(viewStyle_)] | LVS_SHAREIMAGELISTS;
    if (!showColumnHeaders_) params.Style |= LVS_NOCOLUMNHEADER;
    if (!readOnly_) params.Style |= LVS_EDITLABELS;
}

void TListView::CreateWnd() {
    TWinControl::CreateWnd();
    ApplyExtendedStyle();
    InsertColumns();
    for (int i = 0; i < ItemCount(); ++i) InsertItem(i);
}

void TListView::ApplyExtendedStyle() {
    if (!HandleAllocated()) return;
    DWORD style = (rowSelect_ ? LVS_EX_FULLROWSELECT : 0) | (gridLines_ ? LVS_EX_GRIDLINES : 0) |
                  (checkboxes_ ? LVS_EX_CHECKBOXES : 0);
    SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES,
                 style);
}

void TListView::ColumnsChanged(TObject*) {
    if (!HandleAllocated()) return;
    while (SendMessageW(Handle(), LVM_DELETECOLUMN, 0, 0)) {
    }
    InsertColumns();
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

void TListView::AddItem(const TListItem& item) {
    items_.push_back(item);
    InsertItem(ItemCount() - 1);
}

void TListView::ClearItems() {
    items_.clear();
    if (HandleAllocated()) SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0);
}

void TListView::InsertItem(int index) {
    if (!HandleAllocated()) return;
    TListItem& source = items_[static_cast<size_t>(index)];
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = source.Caption.data();
    item.iImage = source.ImageIndex;
    SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (size_t sub = 0; sub < source.SubItems.size(); ++sub) {
        LVITEMW text{};
        text.iSubItem = static_cast<int>(sub + 1);
        text.pszText = source.SubItems[sub].data();
        SendMessageW(Handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text));
    }
    if (checkboxes_) ListView_SetCheckState(Handle(), index, source.Checked);
}

void TListView::SetViewStyle(TViewStyle style) { viewStyle_ = style, RecreateWnd(); }
void TListView::SetRowSelect(bool rowSelect) { rowSelect_ = rowSelect, ApplyExtendedStyle(); }
void TListView::SetGridLines(bool gridLines) { gridLines_ = gridLines, ApplyExtendedStyle(); }
void TListView::SetCheckboxes(bool checkboxes) { checkboxes_ = checkboxes, ApplyExtendedStyle(); }
void TListView::SetShowColumnHeaders(bool show) { showColumnHeaders_ = show, RecreateWnd(); }
void TListView::SetReadOnly(bool readOnly) { readOnly_ = readOnly, RecreateWnd(); }

}  // namespace kf
