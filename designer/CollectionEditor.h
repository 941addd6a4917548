#pragma once
// The collection editor: a collection's items in a list, numbered, the
// selected ones' properties in an inspector, buttons that add, delete and
// move them up and down, and a selection dragged to another place. It
// changes the collection at once; closing undoes nothing.
#include <vector>

#include "designer/EditorForm.h"
#include "designer/ItemDrag.h"
#include "designer/PropertyEditors.h"
#include "ui/Collection.h"

namespace kf {

class TComponentInspector;
class TListBox;

class TfrmCollectionEditor : public TEditorForm {
    KF_CLASS_INFO
public:
    TfrmCollectionEditor();
    TListBox& ItemList() const;
    TComponentInspector& Inspector() const;
    void SetCollection(TCollection& collection);

private:
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void lsbItemsClick(TObject* sender);
    void cinItemPropertiesChange(TObject* sender, int index);
    void btnAddClick(TObject* sender);
    void btnDeleteClick(TObject* sender);
    void btnUpClick(TObject* sender);
    void btnDownClick(TObject* sender);
    void lsbItemsDragDrop(POINT at);

    void Fill();
    void Renumber();
    void SyncInspector();
    void UpdateButtons();
    // Moves the selection so that it starts at Start, or ends at End.
    void MoveSelectionTo(int start);
    void MoveSelectionEndingAt(int end);
    void MoveEntry(int from, int to);
    void SelectRange(int first, int count);
    int EntryAt(POINT at) const;
    int Focused() const;
    void Focus(int index);
    std::vector<int> SelectedEntries() const;

    TCollection* collection_ = nullptr;
    std::vector<TCollectionItem*> entries_;  // the item of each entry
    TItemDrag drag_;
    int origin_ = -1;  // the entry under the last press
};

class TCollectionPropertyEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool Execute() override;
};

}  // namespace kf
