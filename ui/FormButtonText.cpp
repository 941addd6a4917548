#include "ui/FormButtonText.h"

namespace kf {

namespace {

constexpr int FormButtonHeight = 25;

// One object; a line that holds the default value is left out.
std::wstring FormButtonText(const TFormButton& button, const std::wstring& indent, int tabOrder) {
    const std::wstring inner = indent + L"  ";
    auto line = [&](std::wstring_view name, const std::wstring& value) {
        return inner + std::wstring(name) + L" = " + value + L"\n";
    };
    std::wstring text = indent + L"object " + std::wstring(button.Name) + L": " + std::wstring(button.Class) + L"\n";
    if (button.Tag) text += line(L"Tag", std::to_wstring(button.Tag));
    text += line(L"Left", std::to_wstring(button.Left)) + line(L"Top", std::to_wstring(button.Top)) +
            line(L"Width", std::to_wstring(button.Width)) + line(L"Height", std::to_wstring(FormButtonHeight));
    if (button.Cancel) text += line(L"Cancel", L"True");
    text += line(L"Caption", L"'" + std::wstring(button.Caption) + L"'");
    if (button.Default) text += line(L"Default", L"True");
    if (button.ModalResult) text += line(L"ModalResult", std::to_wstring(button.ModalResult));
    text += line(L"TabOrder", std::to_wstring(tabOrder));
    if (!button.OnClick.empty()) text += line(L"OnClick", std::wstring(button.OnClick));
    return text + indent + L"end\n";
}

}  // namespace

std::wstring FormButtonsText(std::span<const TFormButton> buttons, int depth, int firstTabOrder) {
    const std::wstring indent(2 * static_cast<size_t>(depth), L' ');
    std::wstring text;
    for (size_t i = 0; i < buttons.size(); ++i)
        text += FormButtonText(buttons[i], indent, firstTabOrder + static_cast<int>(i));
    return text;
}

}  // namespace kf
