#pragma once
// The tree-view items editor: the nodes of a tree view in a tree, the
// selected node's text and image indexes in an inspector. It edits a copy,
// which OK writes back.
#include "designer/ItemTreeForm.h"
#include "designer/PropertyEditors.h"

namespace kf {

// What the inspector shows of the selected node.
class TPublishedTreeNode : public TPersistent {
    KF_CLASS_INFO
public:
    std::wstring Text;
    int ImageIndex = -1, SelectedIndex = -1, StateIndex = -1;
    void Load(const TTreeNode& node);
    void Store(TTreeNode& node) const;
};

class TfrmTreeEditor : public TItemTreeForm {
    KF_CLASS_INFO
public:
    TfrmTreeEditor();
    TPublishedTreeNode& Node() { return node_; }
    // Shows Node (none: null) in the inspector.
    void ShowNode(const TTreeNode* node);

protected:
    TTreeNode& AddItem(TTreeNode* parent) override;
    void trvItemsChange(TObject* sender, TTreeNode* node) override;

private:
    void cinItemPropertiesChange(TObject* sender, int index);

    TPublishedTreeNode node_;
};

class TTreePropertyEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool Execute() override;
};

}  // namespace kf
