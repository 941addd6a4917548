#include "dialogs/FeatureLists.h"

#include "engine/records/ComponentTable.h"
#include "ui/ListControls.h"
#include "ui/TreeView.h"

namespace kf {

namespace {

void AddFeatureNodes(TTreeView& tree, TTreeNode* parent, const std::vector<TComponentNode>& nodes) {
    for (const TComponentNode& feature : nodes) {
        TTreeNode& node = tree.Items().AddChild(parent, feature.Caption);
        tree.SetNodeImage(node, feature.Image);
        node.Data = feature.Data;
        AddFeatureNodes(tree, &node, feature.Children);
    }
}

}  // namespace

void FillFeatureTree(TTreeView& tree) {
    tree.Items().Clear();
    AddFeatureNodes(tree, nullptr, Components().LoadComponentTree());
    tree.FullExpand();
    if (tree.Items().Count() > 0) tree.SetSelected(&tree.Items().Root(0));
}

void FillFeatureCheckList(TCheckListBox& list) {
    list.Items().Clear();
    for (const TComponentCheck& item : Components().LoadComponentCheckList()) {
        list.Items().Add(item.Name);
        list.SetChecked(list.Items().Count() - 1, item.Checked);
    }
}

void StoreFeatureChecks(TCheckListBox& list) {
    std::vector<TComponentCheck> items;
    for (int i = 0; i < list.Items().Count(); ++i) items.push_back({list.Items().Get(i), list.Checked(i)});
    Components().StoreComponentChecks(items);
    for (int i = 0; i < list.Items().Count(); ++i) list.SetChecked(i, items[static_cast<size_t>(i)].Checked);
}

}  // namespace kf
