#include "designer/PropertyEditors.h"

#include "designer/ComponentGrid.h"
#include "designer/StringsEditor.h"
#include "ui/Dialogs.h"
#include "ui/StringList.h"

namespace kf {

TPersistent* PropertyObject(const TProperty& property) { return dynamic_cast<TPersistent*>(property.AsObject()); }

void AssignObject(TProperty& property, const TPersistent& value) {
    if (const TPropInfo* info = property.PropInfo(); info && info->Set) {
        info->Set(*property.Instance(), static_cast<TObject*>(const_cast<TPersistent*>(&value)));
    } else if (TPersistent* object = PropertyObject(property)) {
        object->Assign(value);
    }
}

HWND EditorOwnerWindow() { return GetActiveWindow(); }

void PrepareEmbeddedInspector(const TProperty& edited, TCustomComponentInspector& embedded) {
    embedded.SetRoot(edited.Root());
    auto* list = dynamic_cast<TCompInspPropertyList*>(edited.OwnerList());
    if (!list) return;
    TCustomComponentInspector& owner = list->List().Inspector();
    embedded.SetPaintStyle(owner.PaintStyle());
    owner.CustomizeInspector(&embedded);
}

bool TFontPropertyEditor::Execute() {
    auto* font = dynamic_cast<TFont*>(Property().AsObject());
    if (!font) throw EInvalidCast();
    TFontDialog dialog;
    dialog.Font.Assign(*font);
    if (!dialog.Execute(EditorOwnerWindow())) return false;
    font->Assign(dialog.Font);
    return true;
}

bool TColorPropertyEditor::Execute() {
    TColorDialog dialog;
    dialog.Color = static_cast<TColor>(Property().AsOrdinal());
    if (!dialog.Execute(EditorOwnerWindow())) return false;
    Property().SetOrdinal(dialog.Color);
    return true;
}

bool TStringsPropertyEditor::Execute() {
    auto* strings = dynamic_cast<TStrings*>(Property().AsObject());
    if (!strings) throw EInvalidCast();
    TfrmStrings form;
    form.SetStrings(*strings);
    if (form.ShowModal() != 1) return false;
    AssignObject(Property(), form.Strings());
    return true;
}

}  // namespace kf
