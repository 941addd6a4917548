#pragma once
// The list-view items editor: the items of a list view in a list on the
// left, the selected one's caption, image and state indexes and sub-items
// in an inspector on the right, buttons that add, delete and move items.
// It edits a copy, which OK writes back.
#include "designer/EditorForm.h"
#include "designer/ItemDrag.h"
#include "designer/PropertyEditors.h"
#include "ui/ListView.h"
#include "ui/StringList.h"

namespace kf {

class TComponentInspector;

// What the inspector shows of the selected item.
class TInspectorData : public TPersistent {
    KF_CLASS_INFO
public:
    std::wstring Caption;
    int ImageIndex = -1, StateIndex = -1;
    TStrings* Subitems() const { return const_cast<TStringList*>(&subitems_); }
    void Load(const TListItem& item);
    void Store(TListItem& item) const;

private:
    TStringList subitems_;
};

class TfrmListViewEditor : public TEditorForm {
    KF_CLASS_INFO
public:
    TfrmListViewEditor();
    TListView& ItemList() const;
    TComponentInspector& Inspector() const;
    TInspectorData& Data() { return data_; }
    // Shows the item at Index (none: -1) in the inspector.
    void ShowItem(int index);

private:
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void lsvItemsSelectItem(TObject* sender, int index, bool selected);
    void cinItemPropertiesChange(TObject* sender, int index);
    void btnAddClick(TObject* sender);
    void btnDeleteClick(TObject* sender);
    void btnUpClick(TObject* sender);
    void btnDownClick(TObject* sender);
    void MoveSelected(int to);
    void lsvItemsDragOver(POINT at);
    void lsvItemsDragDrop(POINT at);

    TInspectorData data_;
    TItemDrag drag_;
    int target_ = -1;  // the item under the drag
};

class TListViewPropertyEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool Execute() override;
};

}  // namespace kf
