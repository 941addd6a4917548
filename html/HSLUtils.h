#pragma once
// Hue, saturation and lightness to RGB, as CSS colours define it.
#include "ui/Colors.h"

namespace kf {

// Hue in degrees 0..359, saturation and lightness in percent 0..100.
TColor CssHslToColor(int hue, int saturation, int lightness);
// All three in 0..1.
TColor HslToRgb(double lightness, double saturation, double hue);

}  // namespace kf
