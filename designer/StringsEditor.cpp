#include "designer/StringsEditor.h"

#include "engine/core/Text.h"
#include "ui/Edit.h"
#include "ui/Label.h"

namespace kf {

namespace {

constexpr wchar_t StringsEditorForm[] = LR"(object frmStrings: TfrmStrings
  BorderStyle = bsDialog
  Caption = 'String List Editor'
  ClientHeight = 259
  ClientWidth = 411
  Font.Height = -11
  Font.Name = 'Tahoma'
  Position = poScreenCenter
  object lblCount: TLabel
    Left = 8
    Top = 4
    Caption = '0 lines'
  end
  object mmoStrings: TMemo
    Left = 8
    Top = 23
    Width = 395
    Height = 199
    Anchors = [akLeft, akTop, akRight, akBottom]
    TabOrder = 0
    OnChange = mmoStringsChange
  end
  object btnClear: TButton
    Left = 161
    Top = 228
    Width = 77
    Height = 25
    Anchors = [akRight, akBottom]
    Caption = '&Clear'
    TabOrder = 1
    OnClick = btnClearClick
  end
  object btnOK: TButton
    Left = 244
    Top = 228
    Width = 77
    Height = 25
    Anchors = [akRight, akBottom]
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 2
  end
  object btnCancel: TButton
    Left = 328
    Top = 228
    Width = 77
    Height = 25
    Anchors = [akRight, akBottom]
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
end
)";

}  // namespace

const TClassInfo& TfrmStrings::StaticClassInfo() {
    using F = TfrmStrings;
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &F::mmoStringsChange>(L"mmoStringsChange"),
        PublishedMethod<TNotifyEvent, &F::btnClearClick>(L"btnClearClick"),
    };
    static const TClassInfo info{L"TfrmStrings", &TForm::StaticClassInfo(), nullptr, {}, {}, methods};
    return info;
}

TfrmStrings::TfrmStrings() { LoadText(StringsEditorForm); }

TCustomMemo& TfrmStrings::Memo() { return Part<TCustomMemo>(L"mmoStrings"); }

TStrings& TfrmStrings::Strings() { return Memo().Lines(); }

// The memo reports no change for lines set from outside.
void TfrmStrings::SetStrings(const TStrings& lines) {
    Strings().Assign(lines);
    mmoStringsChange(this);
}

// "1 line", else "N lines".
void TfrmStrings::mmoStringsChange(TObject*) {
    int count = Strings().Count();
    Part<TLabel>(L"lblCount").SetText(IntToText(count) + (count == 1 ? L" line" : L" lines"));
}

void TfrmStrings::btnClearClick(TObject*) {
    Strings().Clear();
    mmoStringsChange(this);
}

}  // namespace kf
