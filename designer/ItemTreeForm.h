#pragma once
// The common part of the menu and tree-view items editors: the items as a
// tree on the left, an inspector for the selected one on the right,
// buttons that add an item after the selected one or under it and delete
// it, and nodes rearranged by dragging them above, onto or below another,
// with an arrow beside the target telling which.
#include <string>

#include "designer/EditorForm.h"
#include "designer/ItemDrag.h"
#include "ui/TreeView.h"

namespace kf {

class TComponentInspector;

enum class TDropPosition { dpNone, dpAbove, dpOnto, dpBelow };

class TItemTreeForm : public TEditorForm {
    KF_CLASS_INFO
public:
    TTreeView& Tree() const { return Part<TTreeView>(L"trvItems"); }
    TComponentInspector& Inspector() const;
    TTreeNode* DropTarget() const { return target_; }
    TDropPosition DropPosition() const { return position_; }

protected:
    TItemTreeForm();
    // The form text: the common parts around Inspector, the text of the
    // inspector's part of the form (none: the component inspector alone).
    static std::wstring FormText(std::wstring_view name, std::wstring_view caption, std::wstring_view inspector = {});
    // Adds an item under Parent (the top for null) and answers its node.
    virtual TTreeNode& AddItem(TTreeNode* parent) = 0;
    // Runs before Node goes, for each node of a deleted subtree.
    virtual void DeletingItem(TTreeNode& node) {}
    virtual void trvItemsChange(TObject* sender, TTreeNode* node) = 0;
    void FormClose(TObject* sender, TCloseAction& action);
    // Runs DeletingItem for Node and each node under it.
    void DeleteSubtree(TTreeNode& node);

private:
    void trvItemsStartDrag(TObject* sender, TObject*& dragObject);
    void trvItemsDragOver(POINT at);
    void trvItemsDragDrop(POINT at);
    void btnAddItemClick(TObject* sender);
    void btnDeleteItemClick(TObject* sender);
    void ScrollNearEdges();
    // Draws the target's marker, or erases it when drawn.
    void ToggleMarker();
    void MoveSelected();

    TItemDrag drag_;
    TTreeNode* target_ = nullptr;
    TDropPosition position_ = TDropPosition::dpNone;
    POINT markerAt_{};
    bool markerShown_ = false;
};

}  // namespace kf
