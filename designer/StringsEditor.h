#pragma once
// The string list editor's form: the lines in a memo, their count above it,
// a button that clears them, OK and Cancel.
#include "designer/EditorForm.h"
#include "ui/StringList.h"

namespace kf {

class TCustomMemo;
class TLabel;

class TfrmStrings : public TEditorForm {
    KF_CLASS_INFO
public:
    TfrmStrings();
    // The memo's lines.
    TStrings& Strings();
    // Shows Lines in the memo, counted.
    void SetStrings(const TStrings& lines);

private:
    void mmoStringsChange(TObject* sender);
    void btnClearClick(TObject* sender);
    TCustomMemo& Memo();

};

}  // namespace kf
