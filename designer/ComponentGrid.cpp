#include "designer/ComponentGrid.h"

#include <algorithm>

#include "designer/CollectionEditor.h"
#include "designer/ListViewEditor.h"
#include "designer/MenuEditor.h"
#include "designer/PictureEditor.h"
#include "designer/TreeEditor.h"
#include "engine/core/CommandLine.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/IniFile.h"
#include "ui/Canvas.h"
#include "ui/Collection.h"
#include "ui/Cursors.h"
#include "ui/Form.h"
#include "ui/Graphic.h"
#include "ui/ListView.h"
#include "ui/Menus.h"
#include "ui/ShortCuts.h"
#include "ui/TreeView.h"

namespace kf {

namespace {

bool IsColor(const TProperty& p) { return p.PropInfo() && p.PropType() == &TypeColor; }

bool InheritsFromAny(const TProperty& p, std::initializer_list<const TClassInfo& (*)()> classes) {
    return std::any_of(classes.begin(), classes.end(), [&](auto type) { return p.InheritsFromType(type()); });
}

// The classes whose values a dialog edits, not the text of the row.
bool HasDialogEditor(const TProperty& p) {
    return InheritsFromAny(p, {&TCollection::StaticClassInfo, &TMenuItem::StaticClassInfo, &TTreeNodes::StaticClassInfo,
                               &TListItems::StaticClassInfo});
}

// Editors by the class of the property, tried in order.
struct TEditorChoice {
    const TClassInfo& (*Class)();
    TPropertyEditorClass Editor;
};
const TEditorChoice EditorChoices[] = {
    {&TCollection::StaticClassInfo, &EditorClass<TCollectionPropertyEditor>},
    {&TMenuItem::StaticClassInfo, &EditorClass<TMenuPropertyEditor>},
    {&TTreeNodes::StaticClassInfo, &EditorClass<TTreePropertyEditor>},
    {&TListItems::StaticClassInfo, &EditorClass<TListViewPropertyEditor>},
    {&TFont::StaticClassInfo, &EditorClass<TFontPropertyEditor>},
    {&TStrings::StaticClassInfo, &EditorClass<TStringsPropertyEditor>},
    {&TPicture::StaticClassInfo, &EditorClass<TPicturePropertyEditor>},
    {&TGraphic::StaticClassInfo, &EditorClass<TPicturePropertyEditor>},
};

}  // namespace

// ---- property lists ----

TCompInspPropertyList::TCompInspPropertyList(TProperty* property, TCompInspList& list)
    : TPropertyList(property), list_(list) {
    SetRoot(list.Root());
}

std::unique_ptr<TProperty> TCompInspPropertyList::CreateProperty(const TPropInfo* propInfo) {
    return std::make_unique<TCompInspProperty>(this, propInfo, Instance(), Root());
}

// Events in the event mode, other properties otherwise; of these, objects
// and what can be read and written. Set elements come with their set.
bool TCompInspPropertyList::Accept(const TProperty& property) const {
    bool accept = true;
    if (const TPropInfo* info = property.PropInfo()) {
        bool event = property.Kind() == TTypeKind::Method;
        accept = event == (list_.Mode() == TCompInspMode::imEvents) &&
                 (property.Kind() == TTypeKind::Class || (info->Get && info->Set));
    }
    list_.Inspector().Filter(const_cast<TProperty*>(&property), accept);
    return accept;
}

TCompInspProperty::TCompInspProperty(TCompInspPropertyList* ownerList, const TPropInfo* propInfo, TObject* instance,
                                     TComponent* root)
    : TProperty(ownerList, propInfo, instance, root), list_(ownerList->List()) {}

std::unique_ptr<TPropertyList> TCompInspProperty::CreatePropertyList() {
    return std::make_unique<TCompInspPropertyList>(this, list_);
}

// ---- the list of instances and rows ----

void TCompInspList::SetRoot(TComponent* root) {
    if (root == root_) return;
    root_ = root;
    for (auto& list : lists_) list->SetRoot(root);
    Rebuild();
}

void TCompInspList::SetMode(TCompInspMode mode) {
    mode_ = mode;
    for (auto& list : lists_) list->Refresh();
    Rebuild();
}

TObject* TCompInspList::Instances(int index) const {
    return index >= 0 && index < InstanceCount() ? lists_[static_cast<size_t>(index)]->Instance() : nullptr;
}

int TCompInspList::IndexOfInstance(const TObject* instance) const {
    for (int i = 0; i < InstanceCount(); ++i)
        if (instance && lists_[static_cast<size_t>(i)]->Instance() == instance) return i;
    return -1;
}

void TCompInspList::Append(TObject* instance) {
    auto list = std::make_unique<TCompInspPropertyList>(nullptr, *this);
    list->SetInstance(instance);
    lists_.push_back(std::move(list));
}

void TCompInspList::SetInstance(TObject* instance) {
    if (inspector_.MultiSelect()) {
        AddInstance(instance);
        std::erase_if(lists_, [&](const auto& list) { return list->Instance() != instance; });
    } else {
        rows_.clear();
        lists_.clear();
        Append(instance);
    }
    Rebuild();
}

void TCompInspList::AddInstance(TObject* instance) {
    if (!inspector_.MultiSelect()) return SetInstance(instance);
    if (!instance) return;
    if (IndexOfInstance(instance) < 0) Append(instance);
    Rebuild();
}

void TCompInspList::RemoveInstance(TObject* instance) {
    if (int i = IndexOfInstance(instance); i >= 0) {
        rows_.clear();
        lists_.erase(lists_.begin() + i);
    }
    Rebuild();
}

TProperty* TCompInspList::Properties(int row) const {
    return row >= 0 && row < Count() ? rows_[static_cast<size_t>(row)] : nullptr;
}

void TCompInspList::Rebuild() {
    rows_.clear();
    if (!lists_.empty()) {
        TCompInspPropertyList& first = *lists_.front();
        for (int i = 0; i < first.Count(); ++i) {
            rows_.push_back(first.Properties(i));
            InsertExpanded(*rows_.back(), rows_.size() - 1);
        }
        if (lists_.size() > 1) std::erase_if(rows_, [&](TProperty* row) { return !SharedByAll(*row); });
    }
    inspector_.SetItemCount(Count());
}

// Shown with several instances: never Name; otherwise only when every
// class (its first instance standing for it) has the property with the
// same type.
bool TCompInspList::SharedByAll(const TProperty& row) const {
    std::wstring name = row.FullName();
    if (_wcsicmp(name.c_str(), L"NAME") == 0) return false;
    std::vector<const TClassInfo*> tested;
    for (const auto& list : lists_) {
        const TClassInfo* type = list->Instance() ? &list->Instance()->ClassInfo() : nullptr;
        if (std::find(tested.begin(), tested.end(), type) != tested.end()) continue;
        tested.push_back(type);
        TProperty* same = list->FindProperty(name);
        if (!same || !same->SameType(row)) return false;
    }
    return true;
}

// The children of an expanded Property right after row After, each
// followed by its own expanded children.
void TCompInspList::InsertExpanded(TProperty& property, size_t after) {
    if (ExpandedNames.IndexOf(property.FullName()) < 0) return;
    TPropertyList& children = property.Properties();
    for (int i = children.Count() - 1; i >= 0; --i) {
        TProperty* child = children.Properties(i);
        InsertExpanded(*child, after);
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(after) + 1, child);
    }
}

// ---- the inspector ----

const TClassInfo& TCustomComponentInspector::StaticClassInfo() {
    using I = TCustomComponentInspector;
    static const TPropInfo props[] = {
        Prop<&I::MultiSelect, &I::SetMultiSelect>(L"MultiSelect", TypeBoolean, 1),
        Prop<&I::DictionaryFile, &I::SetDictionaryFile>(L"DictionaryFile", TypeString),
        ReadOnlyProp<&I::Dictionary>(L"Dictionary", TypeStrings),
        Prop<&I::OnSetValue>(L"OnSetValue", TypeSetStringEnableEvent),
        Prop<&I::OnFilter>(L"OnFilter", TypePropFilterEvent),
        Prop<&I::OnChange>(L"OnChange", TypeIndexNotifyEvent),
        Prop<&I::OnGetEditorClass>(L"OnGetEditorClass", TypeEditorClassEvent),
        Prop<&I::OnCallEditor>(L"OnCallEditor", TypeCallEditorEnableEvent),
        Prop<&I::OnCustomizeInspector>(L"OnCustomizeInspector", TypeCustomizeInspectorEvent),
    };
    static const TClassInfo info{L"TCustomComponentInspector", &TCustomInspector::StaticClassInfo(), nullptr, props};
    return info;
}

const TClassInfo& TComponentInspector::StaticClassInfo() {
    static const TClassInfo info{L"TComponentInspector", &TCustomComponentInspector::StaticClassInfo(),
                                 &Construct<TComponentInspector>};
    return info;
}

TCustomComponentInspector::TCustomComponentInspector(TComponent* owner)
    : TCustomInspector(owner), list_(std::make_unique<TCompInspList>(*this)) {}

TCustomComponentInspector::~TCustomComponentInspector() = default;

void TCustomComponentInspector::CreateWnd() {
    TCustomInspector::CreateWnd();
    SetItemCount(list_->Count());
}

void TCustomComponentInspector::RefreshList() {
    RequestFullRepaint();
    Update();
    SetItemCount(list_->Count());
    if (HandleAllocated() && list_->Count() > 0) SetItemIndex(GetDefaultIndex());
}

void TCustomComponentInspector::SetInstance(TObject* instance) {
    ApplyEdit();
    list_->SetInstance(instance);
    if (auto* component = dynamic_cast<TComponent*>(instance)) component->FreeNotification(this);
    RefreshList();
}

void TCustomComponentInspector::AddInstance(TObject* instance) {
    list_->AddInstance(instance);
    if (auto* component = dynamic_cast<TComponent*>(instance)) component->FreeNotification(this);
    if (!Updating()) RefreshList();
}

void TCustomComponentInspector::RemoveInstance(TObject* instance) {
    list_->RemoveInstance(instance);
    if (!Updating()) RefreshList();
}

void TCustomComponentInspector::SetRoot(TComponent* root) {
    list_->SetRoot(root);
    if (!Updating()) RefreshList();
}

void TCustomComponentInspector::SetMode(TCompInspMode mode) {
    if (mode == list_->Mode()) return;
    list_->SetMode(mode);
    RefreshList();
    SetCurrentRow(ItemIndex(), true);
}

void TCustomComponentInspector::Notification(TComponent* component, TOperation operation) {
    TCustomInspector::Notification(component, operation);
    if (operation != TOperation::Remove || InState(csDestroying) || IndexOfInstance(component) < 0) return;
    list_->RemoveInstance(component);
    if (HandleAllocated()) RefreshList();
}

void TCustomComponentInspector::SetDictionaryFile(const std::wstring& file) {
    if (file == dictionaryFile_) return;
    dictionaryFile_ = file;
    LoadDictionary();
    Invalidate();
}

void TCustomComponentInspector::LoadDictionary() {
    if (dictionaryFile_.empty()) return;
    std::wstring file = dictionaryFile_;
    if (ExtractFilePath(file).empty()) file = IncludeTrailingBackslash(ExtractFilePath(CommandLineParam(0))) + file;
    dictionary_.Clear();
    for (const std::wstring& entry : ReadIniSection(file, L"VELTRUM")) dictionary_.Add(entry);
}

std::wstring TCustomComponentInspector::TranslateName(const std::wstring& text, bool toDisplay) {
    if (text.empty()) return text;
    for (int i = 0; i < dictionary_.Count(); ++i) {
        const std::wstring line = dictionary_.Get(i);
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) continue;
        const std::wstring name = line.substr(0, equals), value = line.substr(equals + 1);
        if (SameText(toDisplay ? name : value, text)) {
            const std::wstring& found = toDisplay ? value : name;
            return found.empty() ? text : found;
        }
    }
    return text;
}

std::wstring TCustomComponentInspector::GetName(int index) {
    std::wstring name;
    if (TProperty* p = Properties(index)) name = TranslateName(p->Name(), true);
    OnGetName(this, index, name);
    return name;
}

std::wstring TCustomComponentInspector::GetValue(int index) {
    std::wstring value;
    if (TProperty* p = Properties(index)) {
        value = p->DisplayValue();
        if (index != ItemIndex()) {
            std::wstring name = p->FullName();
            for (int i = 1; i < InstanceCount(); ++i) {
                TProperty* other = list_->PropertyLists(i).FindProperty(name);
                if (!other || other->DisplayValue() != value) {
                    value.clear();
                    break;
                }
            }
        }
        value = TranslateName(value, true);
    }
    OnGetValue(this, index, value);
    return value;
}

std::wstring TCustomComponentInspector::GetNextValue(int index) {
    TStringList values;
    GetValuesList(index, &values);
    std::wstring value = GetValue(index);
    for (int i = 0; i < values.Count(); ++i) {
        if (_wcsicmp(values.Get(i).c_str(), value.c_str()) == 0) {
            value = values.Get((i + 1) % values.Count());
            break;
        }
    }
    OnGetNextValue(this, index, value);
    return value;
}

void TCustomComponentInspector::SetValue(int index, const std::wstring& text) {
    std::wstring value = text;
    bool enableDefault = true;
    OnSetValue(this, index, value, enableDefault);
    if (TProperty* row = Properties(index); enableDefault && row) {
        value = TranslateName(value, false);
        std::wstring name = row->FullName();
        for (int i = 0; i < InstanceCount(); ++i) {
            TProperty* p = list_->PropertyLists(i).FindProperty(name);
            if (!p) continue;
            if (p->Kind() == TTypeKind::Char) p->SetOrdinal(value.empty() ? 0 : value.front());
            else p->SetValue(value);
        }
    }
    Change(index);
}

bool TCustomComponentInspector::GetEnableExternalEditor(int index) {
    bool enable = false;
    if (TProperty* p = Properties(index))
        enable = IsColor(*p) || HasDialogEditor(*p) ||
                 InheritsFromAny(*p, {&TFont::StaticClassInfo, &TStrings::StaticClassInfo, &TGraphic::StaticClassInfo,
                                      &TPicture::StaticClassInfo});
    OnGetEnableExternalEditor(this, index, enable);
    return enable;
}

TButtonType TCustomComponentInspector::GetButtonType(int index) {
    TButtonType button = GetEnableExternalEditor(index) ? TButtonType::btDialog : TButtonType::btNone;
    if (TProperty* p = Properties(index)) {
        const TTypeInfo* type = p->PropType();
        if (!p->PropInfo()) {
            button = TButtonType::btDropDown;  // a set element
        } else {
            switch (p->Kind()) {
            case TTypeKind::Integer:
                button = type == &TypeColor || type == &TypeCursor || type == &TypeModalResult ||
                                 type == &TypeFontCharset || type == &TypeShortCut
                             ? TButtonType::btDropDown
                             : TButtonType::btUpDown;
                break;
            case TTypeKind::Enumeration:
                if (GetInplaceEditorType(index) != TInplaceEditorType::ieCheckBox) button = TButtonType::btDropDown;
                break;
            case TTypeKind::String:
                if (type == &TypeFontName) button = TButtonType::btDropDown;
                break;
            case TTypeKind::Class:
                if (HasDialogEditor(*p)) button = TButtonType::btDialog;
                else if (p->InheritsFromType(TComponent::StaticClassInfo())) button = TButtonType::btDropDown;
                break;
            case TTypeKind::Method: button = TButtonType::btDropDown; break;
            default: break;
            }
        }
        if (GetReadOnly(index) && button != TButtonType::btDialog) button = TButtonType::btNone;
    }
    OnGetButtonType(this, index, button);
    return button;
}

TInplaceEditorType TCustomComponentInspector::GetInplaceEditorType(int index) {
    TInplaceEditorType type = TInplaceEditorType::ieEdit;
    if (TProperty* p = Properties(index); !p) type = TInplaceEditorType::ieNone;
    else if (CheckBoxes() && p->PropType() == &TypeBoolean) type = TInplaceEditorType::ieCheckBox;
    OnGetInplaceEditorType(this, index, type);
    return type;
}

bool TCustomComponentInspector::GetReadOnly(int index) {
    bool readOnly = false;
    if (TProperty* p = Properties(index))
        readOnly = p->Kind() == TTypeKind::Class && !p->InheritsFromType(TComponent::StaticClassInfo());
    OnGetReadOnly(this, index, readOnly);
    return readOnly;
}

TExpandState TCustomComponentInspector::GetExpandState(int index) {
    TExpandState state = TExpandState::esNone;
    if (TProperty* p = Properties(index)) {
        bool expandable = p->PropInfo() &&
                          (p->Kind() == TTypeKind::Set ||
                           (p->Kind() == TTypeKind::Class && !dynamic_cast<TComponent*>(p->AsObject()) &&
                            p->Properties().Count() > 0));
        if (expandable) {
            TProperty* next = Properties(index + 1);
            state = next && next->Level() > p->Level() ? TExpandState::esCollapse : TExpandState::esExpand;
        }
    }
    OnGetExpandState(this, index, state);
    return state;
}

int TCustomComponentInspector::GetLevel(int index) {
    int level = 0;
    if (TProperty* p = Properties(index)) level = p->Level();
    OnGetLevel(this, index, level);
    return level;
}

void TCustomComponentInspector::GetValuesList(int index, TStrings* strings) {
    if (TProperty* p = Properties(index); strings && p) {
        strings->Clear();
        for (const std::wstring& value : p->GetValues()) strings->Add(TranslateName(value, true));
    }
    OnGetValuesList(this, index, strings);
}

// Cursors and handler names are listed in order.
bool TCustomComponentInspector::GetSortValuesList(int index) {
    bool sort = false;
    if (TProperty* p = Properties(index)) sort = p->PropType() == &TypeCursor || p->Kind() == TTypeKind::Method;
    OnGetSortValuesList(this, index, sort);
    return sort;
}

void TCustomComponentInspector::ShiftValue(int index, int distance) {
    if (TProperty* p = Properties(index)) SetEditText(IntToText(p->AsOrdinal() + distance));
}

// Colour entries start with a swatch as wide as the row is high.
int TCustomComponentInspector::GetPopupWidth(TListBox& list, int index) {
    int width = TCustomInspector::GetPopupWidth(list, index);
    if (TProperty* p = Properties(index); p && IsColor(*p)) width += RowHeight() - 2;
    return width;
}

void TCustomComponentInspector::DrawPopupItem(TCanvas& canvas, TListBox& list, int item, int index, RECT rect) {
    TProperty* p = Properties(index);
    if (!p || !IsColor(*p)) return TCustomInspector::DrawPopupItem(canvas, list, item, index, rect);
    std::wstring text = list.Items().Get(item);
    TColor color = clWindow;
    try {
        color = StringToColor(text);
    } catch (const EEngineError&) {
        // A text that names no colour shows the window colour.
    }
    DrawSwatch(canvas, rect, color);
    rect.left += RowHeight() - 1;
    canvas.Brush().Style = TBrushStyle::Clear;
    canvas.DrawText(text, rect, DT_SINGLELINE | DT_VCENTER);
}

bool TCustomComponentInspector::GetAutoApply(int index) {
    bool apply = false;
    if (TProperty* p = Properties(index))
        apply = p->Kind() != TTypeKind::Class || (p->InheritsFromType(TComponent::StaticClassInfo()) &&
                                                  InstanceCount() == 1 &&
                                                  GetInplaceEditorType(index) != TInplaceEditorType::ieCheckBox);
    OnGetAutoApply(this, index, apply);
    return apply;
}

void TCustomComponentInspector::Expand(int index) {
    if (GetExpandState(index) != TExpandState::esExpand) return;
    TProperty* p = Properties(index);
    list_->ExpandedNames.Add(p->FullName());
    TPropertyList& children = p->Properties();
    auto& rows = list_->Rows();
    for (int i = 0; i < children.Count(); ++i) rows.insert(rows.begin() + index + 1 + i, children.Properties(i));
    int selected = ItemIndex();
    SetItemCount(list_->Count());
    if (HandleAllocated() && selected >= 0) SetItemIndex(selected);
}

void TCustomComponentInspector::Collapse(int index) {
    if (GetExpandState(index) != TExpandState::esCollapse) return;
    TProperty* p = Properties(index);
    if (int i = list_->ExpandedNames.IndexOf(p->FullName()); i >= 0) list_->ExpandedNames.Delete(i);
    auto& rows = list_->Rows();
    auto first = rows.begin() + index + 1, last = first;
    while (last != rows.end() && (*last)->Level() > p->Level()) ++last;
    rows.erase(first, last);
    int selected = ItemIndex();
    SetItemCount(list_->Count());
    if (HandleAllocated() && selected >= 0) SetItemIndex(std::min(selected, list_->Count() - 1));
}

void TCustomComponentInspector::SelectItem(int index) {
    TCustomInspector::SelectItem(index);
    if (TProperty* p = Properties(index)) selectedName_ = p->FullName();
}

int TCustomComponentInspector::GetDefaultIndex() {
    for (int i = 0; i < list_->Count(); ++i)
        if (list_->Properties(i)->FullName() == selectedName_) return i;
    return 0;
}

// A square of Color at the left of Rect, as high as the rect less 2 pixels
// round it (and one more at the bottom).
void TCustomComponentInspector::DrawSwatch(TCanvas& canvas, const RECT& rect, TColor color) {
    int side = rect.bottom - rect.top - 5;
    TColor brush = canvas.Brush().Color;
    canvas.Pen().Color = clWindowText;
    canvas.Brush().Color = color;
    canvas.Rectangle(RECT{rect.left + 2, rect.top + 2, rect.left + 2 + side, rect.top + 2 + side});
    canvas.Brush().Color = brush;
}

// A colour row shows a swatch of its colour before the text.
void TCustomComponentInspector::DrawValue(TCanvas& canvas, int index, RECT rect) {
    TProperty* p = Properties(index);
    if (!p || !IsColor(*p)) return TCustomInspector::DrawValue(canvas, index, rect);
    canvas.Brush().Color = GetValueColor(index);
    canvas.FillRect(rect);
    DrawSwatch(canvas, rect, static_cast<TColor>(p->AsOrdinal()));
    rect.left += RowHeight() - 2;
    TCustomInspector::DrawValue(canvas, index, rect);
}

TPropertyEditorClass TCustomComponentInspector::GetEditorClass(int index) {
    TPropertyEditorClass editor = nullptr;
    if (TProperty* p = Properties(index)) {
        if (IsColor(*p)) editor = &EditorClass<TColorPropertyEditor>;
        for (const TEditorChoice& choice : EditorChoices)
            if (!editor && p->InheritsFromType(choice.Class())) editor = choice.Editor;
    }
    OnGetEditorClass(this, index, editor);
    return editor;
}

// The rows are built again afterwards, also when the editor fails.
bool TCustomComponentInspector::CallEditor(int index) {
    bool enableDefault = true, result = false;
    OnCallEditor(this, index, enableDefault, result);
    TProperty* p = Properties(index);
    TPropertyEditorClass editorClass = enableDefault && p ? GetEditorClass(index) : nullptr;
    if (!editorClass) return result;
    std::unique_ptr<TPropertyEditor> editor = editorClass(*p);
    try {
        result = editor->Execute();
        if (result) {
            SpreadEdit(index, *p);
            RequestFullRepaint();
        }
    } catch (...) {
        editor.reset();
        list_->Rebuild();
        throw;
    }
    editor.reset();
    list_->Rebuild();
    return result;
}

// The edited value reaches every inspected instance: a value as its text;
// an object (whose text says nothing of its contents) copied into theirs.
void TCustomComponentInspector::SpreadEdit(int index, TProperty& edited) {
    if (edited.Kind() != TTypeKind::Class) return SetValue(index, edited.Value());
    if (const TPersistent* source = PropertyObject(edited)) {
        for (int i = 1; i < InstanceCount(); ++i)
            if (TProperty* p = list_->PropertyLists(i).FindProperty(edited.FullName())) AssignObject(*p, *source);
    }
    Change(index);
}

}  // namespace kf
