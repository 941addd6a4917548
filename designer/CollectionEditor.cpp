#include "designer/CollectionEditor.h"

#include <algorithm>

#include "designer/ComponentGrid.h"
#include "engine/core/Text.h"
#include "ui/ListControls.h"

namespace kf {

namespace {

constexpr TItemEditorFrame CollectionEditorFrame{
    .Name = L"CollectionEditor",
    .Caption = L"Collection Editor",
    .ClientWidth = 437,
    .HandlesShow = true,
    .List = L"lsbItems: TListBox",
    .ListWidth = 181,
    .ListProperties = L"    ItemHeight = 13\n    MultiSelect = True\n    TabOrder = 0\n    OnClick = lsbItemsClick\n",
    .CloseOnly = true,
};

std::wstring EntryText(const TCollectionItem& item) { return IntToText(item.Index()) + L" - " + item.DisplayName(); }

}  // namespace

const TClassInfo& TfrmCollectionEditor::StaticClassInfo() {
    using F = TfrmCollectionEditor;
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &F::FormShow>(L"FormShow"),
        PublishedMethod<TCloseEvent, &F::FormClose>(L"FormClose"),
        PublishedMethod<TNotifyEvent, &F::lsbItemsClick>(L"lsbItemsClick"),
        PublishedMethod<TIndexNotifyEvent, &F::cinItemPropertiesChange>(L"cinItemPropertiesChange"),
        PublishedMethod<TNotifyEvent, &F::btnAddClick>(L"btnAddClick"),
        PublishedMethod<TNotifyEvent, &F::btnDeleteClick>(L"btnDeleteClick"),
        PublishedMethod<TNotifyEvent, &F::btnUpClick>(L"btnUpClick"),
        PublishedMethod<TNotifyEvent, &F::btnDownClick>(L"btnDownClick"),
    };
    static const TClassInfo info{L"TfrmCollectionEditor", &TForm::StaticClassInfo(), nullptr, {}, {}, methods};
    return info;
}

TfrmCollectionEditor::TfrmCollectionEditor() : TEditorForm({415, 200}) {
    LoadText(ItemEditorText(CollectionEditorFrame));
    drag_.Pressed = [this](POINT at) { origin_ = EntryAt(at); };
    drag_.KeepsSelection = [this](POINT at) { return EntryAt(at) >= 0 && ItemList().Selected(EntryAt(at)); };
    drag_.Drop = [this](POINT at) { lsbItemsDragDrop(at); };
}

TListBox& TfrmCollectionEditor::ItemList() const { return Part<TListBox>(L"lsbItems"); }

TComponentInspector& TfrmCollectionEditor::Inspector() const {
    return Part<TComponentInspector>(L"cinItemProperties");
}

void TfrmCollectionEditor::SetCollection(TCollection& collection) {
    collection_ = &collection;
    Fill();
}

// ---- the list ----

void TfrmCollectionEditor::Fill() {
    TStrings& lines = ItemList().Items();
    lines.Clear();
    entries_.clear();
    for (int i = 0; i < collection_->Count(); ++i) {
        TCollectionItem* item = collection_->Items(i);
        entries_.push_back(item);
        lines.Add(EntryText(*item));
    }
}

std::vector<int> TfrmCollectionEditor::SelectedEntries() const {
    std::vector<int> selected;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
        if (ItemList().Selected(i)) selected.push_back(i);
    return selected;
}

// The collection's owner hears of the new order once: a list view rebuilds
// all its columns on every change.
void TfrmCollectionEditor::Renumber() {
    std::vector<int> selected = SelectedEntries();
    collection_->BeginUpdate();
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) entries_[static_cast<size_t>(i)]->SetIndex(i);
    collection_->EndUpdate();
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
        ItemList().Items().Put(i, EntryText(*entries_[static_cast<size_t>(i)]));
    for (int i : selected) ItemList().SetSelected(i, true);
}

int TfrmCollectionEditor::Focused() const {
    return static_cast<int>(SendMessageW(ItemList().Handle(), LB_GETCARETINDEX, 0, 0));
}

void TfrmCollectionEditor::Focus(int index) {
    SendMessageW(ItemList().Handle(), LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
}

int TfrmCollectionEditor::EntryAt(POINT at) const {
    LRESULT hit = SendMessageW(ItemList().Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
    return HIWORD(hit) == 0 && LOWORD(hit) < entries_.size() ? LOWORD(hit) : -1;
}

void TfrmCollectionEditor::SyncInspector() {
    TComponentInspector& inspector = Inspector();
    std::vector<int> selected = SelectedEntries();
    if (selected.empty() || Focused() < 0) return inspector.SetInstance(nullptr);
    if (selected.size() == 1 && inspector.Instance() != entries_[static_cast<size_t>(selected[0])])
        return inspector.SetInstance(entries_[static_cast<size_t>(selected[0])]);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!ItemList().Selected(static_cast<int>(i)) && inspector.IndexOfInstance(entries_[i]) >= 0)
            inspector.RemoveInstance(entries_[i]);
    for (int i : selected)
        if (inspector.IndexOfInstance(entries_[static_cast<size_t>(i)]) < 0)
            inspector.AddInstance(entries_[static_cast<size_t>(i)]);
}

void TfrmCollectionEditor::UpdateButtons() {
    Part<TControl>(L"btnDelete").SetEnabled(!SelectedEntries().empty());
}

void TfrmCollectionEditor::SelectRange(int first, int count) {
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
        ItemList().SetSelected(i, i >= first && i < first + count);
}

void TfrmCollectionEditor::MoveEntry(int from, int to) {
    TStrings& lines = ItemList().Items();
    std::wstring text = lines.Get(from);
    lines.Delete(from);
    lines.Insert(to, text);
    TCollectionItem* item = entries_[static_cast<size_t>(from)];
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + to, item);
}

void TfrmCollectionEditor::MoveSelectionTo(int start) {
    std::vector<int> selected = SelectedEntries();
    std::vector<TCollectionItem*> moving;
    for (int i : selected) moving.push_back(entries_[static_cast<size_t>(i)]);
    // Walking from the top, each selected entry goes to Start, the next
    // one after it.
    for (TCollectionItem* item : moving) {
        auto at = static_cast<int>(std::find(entries_.begin(), entries_.end(), item) - entries_.begin());
        MoveEntry(at, start++);
    }
    Renumber();
    SelectRange(start - static_cast<int>(moving.size()), static_cast<int>(moving.size()));
}

void TfrmCollectionEditor::MoveSelectionEndingAt(int end) {
    std::vector<int> selected = SelectedEntries();
    std::vector<TCollectionItem*> moving;
    for (int i : selected) moving.push_back(entries_[static_cast<size_t>(i)]);
    for (TCollectionItem* item : moving) {
        auto at = static_cast<int>(std::find(entries_.begin(), entries_.end(), item) - entries_.begin());
        if (at != end) MoveEntry(at, end);
    }
    Renumber();
    auto count = static_cast<int>(moving.size());
    SelectRange(end - count + 1, count);
}

// ---- handlers ----

void TfrmCollectionEditor::FormShow(TObject*) {
    drag_.StartOnPress(ItemList().Handle());
    if (entries_.empty()) {
        Inspector().SetInstance(nullptr);
    } else {
        Focus(0);
        ItemList().SetSelected(0, true);
        SyncInspector();
    }
    UpdateButtons();
}

void TfrmCollectionEditor::FormClose(TObject*, TCloseAction&) { Inspector().ApplyEdit(); }

void TfrmCollectionEditor::lsbItemsClick(TObject*) {
    SyncInspector();
    UpdateButtons();
}

void TfrmCollectionEditor::cinItemPropertiesChange(TObject*, int) { Renumber(); }

void TfrmCollectionEditor::btnAddClick(TObject*) {
    TCollectionItem* item = collection_->Add();
    Fill();
    int index = item->Index();
    SelectRange(index, 1);
    Focus(index);
    Inspector().SetInstance(item);
    UpdateButtons();
}

void TfrmCollectionEditor::btnDeleteClick(TObject*) {
    int focused = Focused();
    std::vector<int> selected = SelectedEntries();
    Inspector().SetInstance(nullptr);
    // From the bottom, so that the positions of the ones above stay.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) collection_->Delete(*it);
    Fill();
    if (!entries_.empty()) {
        int index = std::min(focused, static_cast<int>(entries_.size()) - 1);
        Focus(index);
        ItemList().SetSelected(index, true);
    }
    SyncInspector();
    UpdateButtons();
}

void TfrmCollectionEditor::btnUpClick(TObject*) {
    std::vector<int> selected = SelectedEntries();
    if (selected.empty()) return;
    MoveSelectionTo(std::max(selected.front() - 1, 0));
}

void TfrmCollectionEditor::btnDownClick(TObject*) {
    std::vector<int> selected = SelectedEntries();
    if (selected.empty()) return;
    int last = selected.back();
    MoveSelectionEndingAt(std::min(last + 1, static_cast<int>(entries_.size()) - 1));
}

// A drop lands only on an entry outside the selection: one above the
// press starts the selection there, one below ends it there.
void TfrmCollectionEditor::lsbItemsDragDrop(POINT at) {
    int target = EntryAt(at);
    if (target < 0 || ItemList().Selected(target)) return;
    if (target < origin_) MoveSelectionTo(target);
    else MoveSelectionEndingAt(target);
    SyncInspector();
}

bool TCollectionPropertyEditor::Execute() {
    auto* collection = dynamic_cast<TCollection*>(Property().AsObject());
    if (!collection) throw EInvalidCast();
    TfrmCollectionEditor form;
    form.SetCollection(*collection);
    PrepareEmbeddedInspector(Property(), form.Inspector());
    form.ShowModal();
    return true;
}

}  // namespace kf
