#include "designer/EditorForm.h"

#include "designer/ComponentGrid.h"
#include "ui/ClassRegistry.h"
#include "ui/Reader.h"
#include "ui/StdClasses.h"

namespace kf {

namespace {

constexpr int BarHeight = 31;
constexpr int SplitterWidth = 5;
constexpr int ClosingPanelWidth = 160;

constexpr wchar_t ListEditingButtons[] = LR"(    object btnAdd: TButton
      Tag = 1
      Left = 2
      Top = 4
      Width = 57
      Height = 25
      Caption = 'Add'
      TabOrder = 0
      OnClick = btnAddClick
    end
    object btnDelete: TButton
      Left = 62
      Top = 4
      Width = 57
      Height = 25
      Caption = 'Delete'
      TabOrder = 1
      OnClick = btnDeleteClick
    end
    object btnUp: TButton
      Left = 124
      Top = 4
      Width = 57
      Height = 25
      Caption = 'Up'
      TabOrder = 2
      OnClick = btnUpClick
    end
    object btnDown: TButton
      Left = 184
      Top = 4
      Width = 57
      Height = 25
      Caption = 'Down'
      TabOrder = 3
      OnClick = btnDownClick
    end
)";

constexpr wchar_t CloseButton[] = LR"(      object btnClose: TButton
        Left = 80
        Top = 4
        Width = 77
        Height = 25
        Cancel = True
        Caption = 'Close'
        ModalResult = 2
        TabOrder = 0
      end
)";

constexpr wchar_t OkCancelButtons[] = LR"(      object btnOK: TButton
        Left = 0
        Top = 4
        Width = 77
        Height = 25
        Caption = 'OK'
        Default = True
        ModalResult = 1
        TabOrder = 0
      end
      object btnCancel: TButton
        Left = 80
        Top = 4
        Width = 77
        Height = 25
        Caption = 'Cancel'
        ModalResult = 2
        TabOrder = 1
      end
)";

std::wstring Number(int value) { return std::to_wstring(value); }

std::wstring StandardInspector(int left, int width) {
    return L"  object cinItemProperties: TComponentInspector\n    Left = " + Number(left) + L"\n    Top = 0\n    Width = " +
           Number(width) + L"\n    Height = 301\n    Align = alClient\n    Color = clBtnFace\n    TabOrder = 1\n" +
           L"    OnChange = cinItemPropertiesChange\n  end\n";
}

std::wstring ButtonBar(const TItemEditorFrame& frame) {
    std::wstring text = L"  object pnlButtons: TPanel\n    Left = 0\n    Top = 301\n    Width = " + Number(frame.ClientWidth) +
                        L"\n    Height = " + Number(BarHeight) + L"\n    Align = alBottom\n    BevelOuter = bvNone\n" +
                        L"    TabOrder = 2\n";
    text += frame.Buttons.empty() ? ListEditingButtons : frame.Buttons;
    text += L"    object pnlSysButtons: TPanel\n      Left = " + Number(frame.ClientWidth - ClosingPanelWidth) +
            L"\n      Top = 0\n      Width = " + Number(ClosingPanelWidth) + L"\n      Height = " + Number(BarHeight) +
            L"\n      Align = alRight\n      BevelOuter = bvNone\n      TabOrder = " + Number(frame.ButtonCount) + L"\n";
    text += frame.CloseOnly ? CloseButton : OkCancelButtons;
    return text + L"    end\n  end\n";
}

}  // namespace

std::wstring ItemEditorText(const TItemEditorFrame& frame) {
    const std::wstring name(frame.Name), listWidth = Number(frame.ListWidth);
    std::wstring text = L"object frm" + name + L": Tfrm" + name + L"\n  BorderIcons = [biSystemMenu, biMaximize]\n" +
                        L"  Caption = '" + std::wstring(frame.Caption) + L"'\n  ClientHeight = 332\n  ClientWidth = " +
                        Number(frame.ClientWidth) + L"\n  Font.Height = -11\n  Font.Name = 'Tahoma'\n" +
                        L"  Position = poScreenCenter\n  OnClose = FormClose\n";
    if (frame.HandlesShow) text += L"  OnShow = FormShow\n";
    text += L"  object " + std::wstring(frame.List) + L"\n    Left = 0\n    Top = 0\n    Width = " + listWidth +
            L"\n    Height = 301\n    Align = alLeft\n" + std::wstring(frame.ListProperties) + L"  end\n";
    text += L"  object splMain: TSplitter\n    Left = " + listWidth + L"\n    Top = 0\n    Width = " +
            Number(SplitterWidth) + L"\n    Height = 301\n    Align = alLeft\n  end\n";
    const int inspectorLeft = frame.ListWidth + SplitterWidth;
    text += frame.Inspector.empty() ? StandardInspector(inspectorLeft, frame.ClientWidth - inspectorLeft)
                                    : std::wstring(frame.Inspector);
    return text + ButtonBar(frame) + L"end\n";
}

TEditorForm::TEditorForm(SIZE minTrackSize) : TForm(nullptr), minTrackSize_(minTrackSize) {}

void TEditorForm::LoadText(std::wstring_view text) {
    RegisterStandardClasses();
    RegisterClasses({&TComponentInspector::StaticClassInfo()});
    ReadComponentText(*this, text);
}

LRESULT TEditorForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETMINMAXINFO && minTrackSize_.cx > 0) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {minTrackSize_.cx, minTrackSize_.cy};
        return 0;
    }
    return TForm::WndProc(message, wParam, lParam);
}

}  // namespace kf
