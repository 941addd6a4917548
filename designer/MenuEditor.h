#pragma once
// The menu items editor: the items under a menu item as a tree, the
// selected one's properties or events in an inspector on two tabs. It
// edits working copies; OK replaces the edited item's sub-items with items
// made from them.
#include "designer/ItemTreeForm.h"
#include "designer/PropertyEditors.h"
#include "ui/Menus.h"

namespace kf {

class TfrmMenuEditor : public TItemTreeForm {
    KF_CLASS_INFO
public:
    TfrmMenuEditor();
    ~TfrmMenuEditor() override;
    // Takes working copies of Edited's sub-items.
    void Load(const TMenuItem& edited);
    // Replaces Edited's sub-items with items owned by Edited's owner, made
    // from the working copies.
    void Save(TMenuItem& edited) const;
    // The working copy a node stands for.
    static TMenuItem& Copy(const TTreeNode& node) { return *reinterpret_cast<TMenuItem*>(node.Data); }

protected:
    TTreeNode& AddItem(TTreeNode* parent) override;
    void DeletingItem(TTreeNode& node) override;
    void trvItemsChange(TObject* sender, TTreeNode* node) override;

private:
    void tbcInspectorChange(TObject* sender);
    void cinItemPropertiesSetValue(TObject* sender, int index, std::wstring& value, bool& enableDefault);
    void LoadItems(const TMenuItem& item, TTreeNode* parent);
};

class TMenuPropertyEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool Execute() override;
};

}  // namespace kf
