#pragma once
// The picture editor's form: the picture shown fitted into a framed box,
// buttons that load it from a file, save it to one or clear it, OK and
// Cancel.
#include "designer/EditorForm.h"
#include "designer/PropertyEditors.h"
#include "ui/Graphic.h"

namespace kf {

// Where a picture of Picture's size is drawn in a box of Box's size:
// centred, and scaled down by its longer side when it does not fit (never
// enlarged).
RECT FittedPictureRect(SIZE picture, SIZE box);

class TfrmPicture : public TEditorForm {
    KF_CLASS_INFO
public:
    TfrmPicture();
    TPicture& Picture() { return picture_; }

private:
    void btnLoadClick(TObject* sender);
    void btnSaveClick(TObject* sender);
    void btnClearClick(TObject* sender);
    void pntImagePaint(TObject* sender);
    void Repaint();

    TPicture picture_;
};

class TPicturePropertyEditor : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    bool Execute() override;
};

}  // namespace kf
