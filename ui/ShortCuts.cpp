#include "ui/ShortCuts.h"

#include <windows.h>

#include "engine/core/Text.h"

namespace kf {

namespace {

struct KeyName {
    uint8_t Key;
    std::wstring_view Name;
};
constexpr KeyName KeyNames[] = {
    {VK_BACK, L"BkSp"}, {VK_TAB, L"Tab"}, {VK_ESCAPE, L"Esc"}, {VK_RETURN, L"Enter"}, {VK_SPACE, L"Space"},
    {VK_PRIOR, L"PgUp"}, {VK_NEXT, L"PgDn"}, {VK_END, L"End"}, {VK_HOME, L"Home"}, {VK_LEFT, L"Left"},
    {VK_UP, L"Up"}, {VK_RIGHT, L"Right"}, {VK_DOWN, L"Down"}, {VK_INSERT, L"Ins"}, {VK_DELETE, L"Del"},
};
constexpr std::pair<TShortCut, std::wstring_view> Modifiers[] = {
    {scShift, L"Shift+"}, {scCtrl, L"Ctrl+"}, {scAlt, L"Alt+"}};

std::wstring KeyText(uint8_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::wstring(1, static_cast<wchar_t>(key));
    if (key >= VK_F1 && key <= VK_F24) return L"F" + IntToText(key - VK_F1 + 1);
    for (const KeyName& k : KeyNames)
        if (k.Key == key) return std::wstring(k.Name);
    return {};
}

}  // namespace

const TTypeInfo TypeShortCut{L"TShortCut", TTypeKind::Integer, 0, 65535};

std::wstring ShortCutToText(TShortCut shortCut) {
    std::wstring key = KeyText(static_cast<uint8_t>(shortCut & 0xFF));
    if (key.empty()) return {};
    std::wstring text;
    for (auto& [flag, name] : Modifiers)
        if (shortCut & flag) text += name;
    return text + key;
}

TShortCut TextToShortCut(std::wstring_view text) {
    TShortCut modifiers = 0;
    for (bool found = true; found;) {
        found = false;
        for (auto& [flag, name] : Modifiers)
            if (StartsWithText(text, name)) {
                modifiers |= flag;
                text.remove_prefix(name.size());
                found = true;
            }
    }
    for (int key = 1; key < 256; ++key)
        if (std::wstring name = KeyText(static_cast<uint8_t>(key)); !name.empty() && SameText(name, text))
            return static_cast<TShortCut>(modifiers | key);
    return 0;
}

}  // namespace kf
