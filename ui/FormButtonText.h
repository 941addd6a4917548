#pragma once
// Button objects of a form text. The buttons of the editors' and the small
// dialogs' forms differ only in what a TFormButton holds; their height and
// the order of their lines are the same on each.
#include <span>
#include <string>
#include <string_view>

namespace kf {

struct TFormButton {
    std::wstring_view Name = {};
    std::wstring_view Caption = {};
    int Left = 0;
    int Top = 0;
    int Width = 0;
    std::wstring_view OnClick = {};  // the handler's name; empty: none
    int Tag = 0;
    int ModalResult = 0;
    bool Default = false;
    bool Cancel = false;
    std::wstring_view Class = L"TButton";
};

// The objects of Buttons, indented for Depth levels of nesting in the
// form, their tab orders counted from FirstTabOrder.
std::wstring FormButtonsText(std::span<const TFormButton> buttons, int depth, int firstTabOrder);

}  // namespace kf
