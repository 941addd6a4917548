#pragma once
// Keyboard shortcuts as menus and form files store them: the virtual key in
// the low byte, scShift, scCtrl and scAlt above it; and their texts
// ("Shift+Ctrl+F1", "Alt+BkSp").
#include <cstdint>
#include <string>

#include "ui/TypeInfo.h"

namespace kf {

using TShortCut = uint16_t;
inline constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

extern const TTypeInfo TypeShortCut;

// The empty text for 0 and for keys without a name.
std::wstring ShortCutToText(TShortCut shortCut);
// 0 for a text that names no shortcut.
TShortCut TextToShortCut(std::wstring_view text);

}  // namespace kf
