#include "designer/TreeEditor.h"

#include "designer/ComponentGrid.h"

namespace kf {

const TClassInfo& TPublishedTreeNode::StaticClassInfo() {
    using N = TPublishedTreeNode;
    static const TPropInfo props[] = {
        Prop<&N::Text>(L"Text", TypeString),
        Prop<&N::ImageIndex>(L"ImageIndex", TypeInteger),
        Prop<&N::StateIndex>(L"StateIndex", TypeInteger),
        Prop<&N::SelectedIndex>(L"SelectedIndex", TypeInteger),
    };
    static const TClassInfo info{L"TPublishedTreeNode", &TPersistent::StaticClassInfo(), nullptr, props};
    return info;
}

void TPublishedTreeNode::Load(const TTreeNode& node) {
    Text = node.Text;
    ImageIndex = node.ImageIndex;
    SelectedIndex = node.SelectedIndex;
    StateIndex = node.StateIndex;
}

void TPublishedTreeNode::Store(TTreeNode& node) const {
    node.Text = Text;
    node.ImageIndex = ImageIndex;
    node.SelectedIndex = SelectedIndex;
    node.StateIndex = StateIndex;
}

const TClassInfo& TfrmTreeEditor::StaticClassInfo() {
    using F = TfrmTreeEditor;
    static const TMethodInfo methods[] = {
        PublishedMethod<TIndexNotifyEvent, &F::cinItemPropertiesChange>(L"cinItemPropertiesChange"),
    };
    static const TClassInfo info{L"TfrmTreeEditor", &TItemTreeForm::StaticClassInfo(), nullptr, {}, {}, methods};
    return info;
}

TfrmTreeEditor::TfrmTreeEditor() { LoadText(FormText(L"TreeEditor", L"Tree View Editor")); }

void TfrmTreeEditor::ShowNode(const TTreeNode* node) {
    if (!node) return Inspector().SetInstance(nullptr);
    node_.Load(*node);
    Inspector().SetInstance(&node_);
}

TTreeNode& TfrmTreeEditor::AddItem(TTreeNode* parent) { return Tree().Items().AddChild(parent, L"NewItem"); }

void TfrmTreeEditor::trvItemsChange(TObject*, TTreeNode* node) {
    if (node) ShowNode(node);
}

void TfrmTreeEditor::cinItemPropertiesChange(TObject*, int) {
    TTreeNode* selected = Tree().Selected();
    if (!selected) return;
    node_.Store(*selected);
    // The editor's tree has no images; only its text shows the change.
    Tree().SetNodeText(*selected, node_.Text);
}

bool TTreePropertyEditor::Execute() {
    auto* nodes = dynamic_cast<TTreeNodes*>(Property().AsObject());
    if (!nodes) throw EInvalidCast();
    TfrmTreeEditor form;
    form.Tree().Items().Assign(*nodes);
    form.ShowNode(nodes->Count() > 0 ? &form.Tree().Items().Root(0) : nullptr);
    PrepareEmbeddedInspector(Property(), form.Inspector());
    if (form.ShowModal() != 1) return false;
    nodes->Assign(form.Tree().Items());
    return true;
}

}  // namespace kf
