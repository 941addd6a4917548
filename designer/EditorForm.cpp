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

constexpr TFormButton ListEditingButtons[] = {
    {.Name = L"btnAdd", .Caption = L"Add", .Left = 2, .Top = 4, .Width = 57, .OnClick = L"btnAddClick", .Tag = 1},
    {.Name = L"btnDelete", .Caption = L"Delete", .Left = 62, .Top = 4, .Width = 57, .OnClick = L"btnDeleteClick"},
    {.Name = L"btnUp", .Caption = L"Up", .Left = 124, .Top = 4, .Width = 57, .OnClick = L"btnUpClick"},
    {.Name = L"btnDown", .Caption = L"Down", .Left = 184, .Top = 4, .Width = 57, .OnClick = L"btnDownClick"},
};
constexpr TFormButton CloseButton[] = {
    {.Name = L"btnClose", .Caption = L"Close", .Left = 80, .Top = 4, .Width = 77, .ModalResult = 2, .Cancel = true},
};
constexpr TFormButton OkCancelButtons[] = {
    {.Name = L"btnOK", .Caption = L"OK", .Left = 0, .Top = 4, .Width = 77, .ModalResult = 1, .Default = true},
    {.Name = L"btnCancel", .Caption = L"Cancel", .Left = 80, .Top = 4, .Width = 77, .ModalResult = 2},
};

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
    const std::span<const TFormButton> editing = frame.Buttons.empty() ? ListEditingButtons : frame.Buttons;
    text += FormButtonsText(editing, 2, 0);
    text += L"    object pnlSysButtons: TPanel\n      Left = " + Number(frame.ClientWidth - ClosingPanelWidth) +
            L"\n      Top = 0\n      Width = " + Number(ClosingPanelWidth) + L"\n      Height = " + Number(BarHeight) +
            L"\n      Align = alRight\n      BevelOuter = bvNone\n      TabOrder = " + Number(static_cast<int>(editing.size())) + L"\n";
    text += FormButtonsText(frame.CloseOnly ? std::span<const TFormButton>(CloseButton) : OkCancelButtons, 3, 0);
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
