#include "designer/MenuEditor.h"

#include "designer/ComponentGrid.h"
#include "engine/core/Text.h"
#include "ui/PageControl.h"

namespace kf {

namespace {

constexpr wchar_t MenuEditorInspectorPart[] = LR"(  object tbcInspector: TTabControl
    Left = 282
    Top = 0
    Width = 218
    Height = 301
    Align = alClient
    TabOrder = 1
    Tabs.Strings = (
      'Properties'
      'Events')
    TabIndex = 0
    OnChange = tbcInspectorChange
    object cinItemProperties: TComponentInspector
      Left = 4
      Top = 24
      Width = 210
      Height = 273
      Align = alClient
      TabOrder = 0
      OnSetValue = cinItemPropertiesSetValue
    end
  end
)";

// The fields an item and its working copy share.
void CopyFields(const TMenuItem& from, TMenuItem& to) {
    to.SetCaption(from.Caption());
    to.Checked = from.Checked;
    to.Default = from.Default;
    to.Enabled = from.Enabled;
    to.GroupIndex = from.GroupIndex;
    to.Hint = from.Hint;
    to.RadioItem = from.RadioItem;
    to.ShortCut = from.ShortCut;
    to.SetTag(from.Tag());
    to.Visible = from.Visible;
    to.OnClick = from.OnClick;
}

// Name, or Name with the first free number after it, among Owner's components.
std::wstring FreeName(const TComponent* owner, const std::wstring& name, bool numberAlways) {
    auto taken = [&](const std::wstring& candidate) { return owner && owner->FindComponent(candidate); };
    if (!numberAlways && !taken(name)) return name;
    std::wstring candidate;
    for (int i = 1; taken(candidate = name + IntToText(i)); ++i) {
    }
    return candidate;
}

void SaveItems(const TTreeNode& node, TMenuItem& parent, TComponent* owner) {
    const TMenuItem& copy = TfrmMenuEditor::Copy(node);
    auto* item = new TMenuItem(owner);
    if (!copy.Name().empty()) item->SetName(FreeName(owner, copy.Name(), false));
    CopyFields(copy, *item);
    parent.Add(item);
    for (const auto& child : node.Children) SaveItems(*child, *item, owner);
}

}  // namespace

const TClassInfo& TfrmMenuEditor::StaticClassInfo() {
    using F = TfrmMenuEditor;
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &F::tbcInspectorChange>(L"tbcInspectorChange"),
        PublishedMethod<TSetStringEnableEvent, &F::cinItemPropertiesSetValue>(L"cinItemPropertiesSetValue"),
    };
    static const TClassInfo info{L"TfrmMenuEditor", &TItemTreeForm::StaticClassInfo(), nullptr, {}, {}, methods};
    return info;
}

TfrmMenuEditor::TfrmMenuEditor() { LoadText(FormText(L"MenuEditor", L"Menu Editor", MenuEditorInspectorPart)); }

TfrmMenuEditor::~TfrmMenuEditor() {
    Inspector().SetInstance(nullptr);
    for (const auto& root : Tree().Items().Roots()) DeleteSubtree(*root);
}

void TfrmMenuEditor::LoadItems(const TMenuItem& item, TTreeNode* parent) {
    for (int i = 0; i < item.Count(); ++i) {
        const TMenuItem& original = *item.Items(i);
        auto* copy = new TMenuItem(nullptr);
        copy->SetName(original.Name());
        CopyFields(original, *copy);
        TTreeNode& node = Tree().Items().AddChild(parent, copy->Caption());
        node.Data = reinterpret_cast<intptr_t>(copy);
        LoadItems(original, &node);
    }
}

void TfrmMenuEditor::Load(const TMenuItem& edited) {
    LoadItems(edited, nullptr);
    // The inspector starts on the first working copy, so that what is
    // typed before a node is chosen is kept like any other edit.
    const auto& roots = Tree().Items().Roots();
    Inspector().SetInstance(roots.empty() ? nullptr : &Copy(*roots.front()));
}

// The owner of the items made on saving: the edited item's, except that a
// menu's own top item is owned by the menu, and items the menu owned would
// not be written with the form: they go to the menu's owner, as loaded
// items are.
static TComponent* ItemOwner(const TMenuItem& edited) {
    auto* menu = dynamic_cast<TMenu*>(edited.Owner());
    return menu && &menu->Items() == &edited ? menu->Owner() : edited.Owner();
}

void TfrmMenuEditor::Save(TMenuItem& edited) const {
    while (edited.Count() > 0) delete edited.Items(edited.Count() - 1);
    for (const auto& root : Tree().Items().Roots()) SaveItems(*root, edited, ItemOwner(edited));
}

TTreeNode& TfrmMenuEditor::AddItem(TTreeNode* parent) {
    auto* item = new TMenuItem(this);
    item->SetName(FreeName(this, L"NewItem", true));
    item->SetCaption(item->Name());
    TTreeNode& node = Tree().Items().AddChild(parent, item->Caption());
    node.Data = reinterpret_cast<intptr_t>(item);
    return node;
}

void TfrmMenuEditor::DeletingItem(TTreeNode& node) {
    TMenuItem* copy = &Copy(node);
    if (Inspector().Instance() == copy) Inspector().SetInstance(nullptr);
    delete copy;
    node.Data = 0;
}

void TfrmMenuEditor::trvItemsChange(TObject*, TTreeNode* node) {
    if (node && node->Data) Inspector().SetInstance(&Copy(*node));
}

void TfrmMenuEditor::tbcInspectorChange(TObject* sender) {
    int tab = static_cast<TTabControl*>(sender)->TabIndex();
    Inspector().SetMode(tab == 1 ? TCompInspMode::imEvents : TCompInspMode::imProperties);
}

void TfrmMenuEditor::cinItemPropertiesSetValue(TObject*, int index, std::wstring& value, bool&) {
    TProperty* row = Inspector().Properties(index);
    TTreeNode* selected = Tree().Selected();
    if (row && selected && row->Name() == L"Caption") Tree().SetNodeText(*selected, value);
}

bool TMenuPropertyEditor::Execute() {
    auto* edited = dynamic_cast<TMenuItem*>(Property().AsObject());
    if (!edited) throw EInvalidCast();
    TfrmMenuEditor form;
    form.Load(*edited);
    PrepareEmbeddedInspector(Property(), form.Inspector());
    if (form.ShowModal() != 1) return false;
    form.Save(*edited);
    return true;
}

}  // namespace kf
