#pragma once
// Colours of HTML attributes and style sheets: keywords, hexadecimal forms
// and the rgb(), rgba(), hsl() and hsla() forms, as TColor (0x00BBGGRR).
#include <string_view>

#include "ui/Colors.h"

namespace kf {

// True when Text is a colour; Color is written only then. NeedHash refuses
// a bare hexadecimal number (the shorthand expansion tells colours from
// other words with it); keywords count either way.
bool ParseColor(std::wstring_view text, bool needHash, TColor& color);

// ORed into colours given in hexadecimal and into the default link colours,
// so that a palette display draws them with the nearest palette entry:
// 0x02000000 at 8 bits per pixel or fewer, else 0.
TColor PaletteRelativeFlag();
void SetPaletteRelativeFlag(TColor flag);

}  // namespace kf
