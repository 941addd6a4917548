#pragma once
// Colours as form files store them: $00BBGGRR for plain colours,
// $FF0000nn for the system colour nn, and the two marks clNone and
// clDefault. Each named colour has its identifier (clRed, clBtnFace).
#include <cstdint>
#include <string>

#include "ui/TypeInfo.h"

namespace kf {

using TColor = int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor SystemColor(int index) { return clSystemColor | index; }

inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
inline constexpr TColor clWindow = SystemColor(5), clWindowText = SystemColor(8), clBtnFace = SystemColor(15),
                        clBtnText = SystemColor(18), clHighlight = SystemColor(13),
                        clGradientActiveCaption = SystemColor(27), clGradientInactiveCaption = SystemColor(28),
                        clInfoBk = SystemColor(24);
inline constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

extern const TTypeInfo TypeColor;

// The RGB value to draw with: system colours looked up, the marks black.
uint32_t ColorToRGB(TColor color);
// The identifier, else "$" and eight hexadecimal digits.
std::wstring ColorToString(TColor color);
// An identifier or an integer (decimal or "$" hexadecimal); raises
// EConvertError for anything else.
TColor StringToColor(std::wstring_view text);

}  // namespace kf
