#pragma once
// Property editors: the dialogs the inspector runs for a row whose value
// cannot be typed. An editor is made for one property (which it does not
// own); Execute shows its dialog and answers whether the value changed.
// The font and colour editors use the system's common dialogs, the string
// list and picture editors forms of their own.
#include <windows.h>

#include <memory>

#include "designer/PropertyList.h"

namespace kf {

class TCustomComponentInspector;

// An edited object that is not of the editor's class.
class EInvalidCast : public EEngineError {
public:
    EInvalidCast() : EEngineError(L"Invalid class typecast") {}
};

class TPropertyEditor {
public:
    explicit TPropertyEditor(TProperty& property) : property_(property) {}
    virtual ~TPropertyEditor() = default;
    TPropertyEditor(const TPropertyEditor&) = delete;
    TPropertyEditor& operator=(const TPropertyEditor&) = delete;

    TProperty& Property() const { return property_; }
    // True when the property's value changed.
    virtual bool Execute() = 0;

private:
    TProperty& property_;
};

// Makes an editor of one class for a property.
using TPropertyEditorClass = std::unique_ptr<TPropertyEditor> (*)(TProperty&);

template <typename E>
std::unique_ptr<TPropertyEditor> EditorClass(TProperty& property) {
    return std::make_unique<E>(property);
}

class TFontPropertyEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool Execute() override;
};

class TColorPropertyEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool Execute() override;
};

class TStringsPropertyEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool Execute() override;
};

// The persistent object a class-typed property holds, or none.
TPersistent* PropertyObject(const TProperty& property);
// Writes Value into a class-typed property: through its writer when it has
// one, else by copying into the object it holds.
void AssignObject(TProperty& property, const TPersistent& value);

// The window the editors' dialogs belong to.
HWND EditorOwnerWindow();

// An editor form's inspector takes the root and the paint style of the
// inspector that shows the edited property, whose host may then adjust it.
void PrepareEmbeddedInspector(const TProperty& edited, TCustomComponentInspector& embedded);

}  // namespace kf
