#include "designer/ListViewEditor.h"

#include "designer/ComponentGrid.h"

namespace kf {

namespace {

constexpr TItemEditorFrame ListViewEditorFrame{
    .Name = L"ListViewEditor",
    .Caption = L"List View Editor",
    .ClientWidth = 500,
    .HandlesShow = true,
    .List = L"lsvItems: TListView",
    .ListWidth = 241,
    .ListProperties = L"    HideSelection = False\n    ReadOnly = True\n    TabOrder = 0\n    ViewStyle = vsList\n"
                      L"    OnSelectItem = lsvItemsSelectItem\n",
};

}  // namespace

// ---- what the inspector shows of an item ----

const TClassInfo& TInspectorData::StaticClassInfo() {
    using D = TInspectorData;
    static const TPropInfo props[] = {
        Prop<&D::Caption>(L"Caption", TypeString),
        Prop<&D::ImageIndex>(L"ImageIndex", TypeInteger),
        Prop<&D::StateIndex>(L"StateIndex", TypeInteger),
        ReadOnlyProp<&D::Subitems>(L"Subitems", TypeStrings),
    };
    static const TClassInfo info{L"TInspectorData", &TPersistent::StaticClassInfo(), nullptr, props};
    return info;
}

void TInspectorData::Load(const TListItem& item) {
    Caption = item.Caption;
    ImageIndex = item.ImageIndex;
    StateIndex = item.StateIndex;
    subitems_.SetLines(item.SubItems);
}

void TInspectorData::Store(TListItem& item) const {
    item.Caption = Caption;
    item.ImageIndex = ImageIndex;
    item.StateIndex = StateIndex;
    item.SubItems = subitems_.Lines();
}

// ---- the form ----

const TClassInfo& TfrmListViewEditor::StaticClassInfo() {
    using F = TfrmListViewEditor;
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &F::FormShow>(L"FormShow"),
        PublishedMethod<TCloseEvent, &F::FormClose>(L"FormClose"),
        PublishedMethod<TLVSelectItemEvent, &F::lsvItemsSelectItem>(L"lsvItemsSelectItem"),
        PublishedMethod<TIndexNotifyEvent, &F::cinItemPropertiesChange>(L"cinItemPropertiesChange"),
        PublishedMethod<TNotifyEvent, &F::btnAddClick>(L"btnAddClick"),
        PublishedMethod<TNotifyEvent, &F::btnDeleteClick>(L"btnDeleteClick"),
        PublishedMethod<TNotifyEvent, &F::btnUpClick>(L"btnUpClick"),
        PublishedMethod<TNotifyEvent, &F::btnDownClick>(L"btnDownClick"),
    };
    static const TClassInfo info{L"TfrmListViewEditor", &TForm::StaticClassInfo(), nullptr, {}, {},
                                 methods};
    return info;
}

TfrmListViewEditor::TfrmListViewEditor() : TEditorForm({413, 200}) {
    LoadText(ItemEditorText(ListViewEditorFrame));
    drag_.Over = [this](POINT at) { lsvItemsDragOver(at); };
    drag_.Drop = [this](POINT at) { lsvItemsDragDrop(at); };
}

TListView& TfrmListViewEditor::ItemList() const { return Part<TListView>(L"lsvItems"); }

TComponentInspector& TfrmListViewEditor::Inspector() const {
    return Part<TComponentInspector>(L"cinItemProperties");
}

void TfrmListViewEditor::ShowItem(int index) {
    if (index < 0) return Inspector().SetInstance(nullptr);
    data_.Load(ItemList().Items().Item(index));
    Inspector().SetInstance(&data_);
}

void TfrmListViewEditor::FormShow(TObject*) {
    drag_.StartOnNotice(ItemList().Handle(), LVN_BEGINDRAG);
    if (ItemList().Items().Count() > 0) ItemList().SetSelected(0);
}

void TfrmListViewEditor::FormClose(TObject*, TCloseAction&) {
    if (ModalResult() == 1) Inspector().ApplyEdit();
}

// Moving an item deselects it on the way; only the item that ends selected
// is shown.
void TfrmListViewEditor::lsvItemsSelectItem(TObject*, int index, bool selected) {
    if (selected && !InState(csDestroying)) ShowItem(index);
}

void TfrmListViewEditor::cinItemPropertiesChange(TObject*, int) {
    int selected = ItemList().Selected();
    if (selected < 0) return;
    TListItem item = ItemList().Items().Item(selected);
    data_.Store(item);
    ItemList().Items().SetItem(selected, item);
}

void TfrmListViewEditor::btnAddClick(TObject*) {
    TListItem item;
    item.Caption = L"NewItem";
    ItemList().Items().Add(item);
    ItemList().SetSelected(ItemList().Items().Count() - 1);
}

void TfrmListViewEditor::btnDeleteClick(TObject*) {
    TListItems& items = ItemList().Items();
    int selected = ItemList().Selected();
    if (selected < 0) return;
    items.Delete(selected);
    if (items.Count() == 0) return Inspector().SetInstance(nullptr);
    ItemList().SetSelected(std::min(selected, items.Count() - 1));
}

void TfrmListViewEditor::MoveSelected(int to) {
    TListItems& items = ItemList().Items();
    int from = ItemList().Selected();
    TListItem moved = items.Item(from);
    items.Delete(from);
    items.Insert(to, moved);
    ItemList().SetSelected(to);
}

void TfrmListViewEditor::lsvItemsDragOver(POINT at) {
    LVHITTESTINFO hit{};
    hit.pt = at;
    target_ = static_cast<int>(SendMessageW(ItemList().Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// The selected item lands just before the target, counted without it.
void TfrmListViewEditor::lsvItemsDragDrop(POINT at) {
    lsvItemsDragOver(at);
    int selected = ItemList().Selected();
    if (target_ < 0 || selected < 0 || target_ == selected) return;
    MoveSelected(target_ > selected ? target_ - 1 : target_);
}

void TfrmListViewEditor::btnUpClick(TObject*) {
    if (int selected = ItemList().Selected(); selected > 0) MoveSelected(selected - 1);
}

void TfrmListViewEditor::btnDownClick(TObject*) {
    int selected = ItemList().Selected();
    if (selected >= 0 && selected < ItemList().Items().Count() - 1) MoveSelected(selected + 1);
}

// ---- the editor ----

bool TListViewPropertyEditor::Execute() {
    auto* items = dynamic_cast<TListItems*>(Property().AsObject());
    if (!items) throw EInvalidCast();
    TfrmListViewEditor form;
    form.ItemList().Items().Assign(*items);
    form.ShowItem(items->Count() > 0 ? 0 : -1);
    PrepareEmbeddedInspector(Property(), form.Inspector());
    if (form.ShowModal() != 1) return false;
    items->Assign(form.ItemList().Items());
    return true;
}

}  // namespace kf
