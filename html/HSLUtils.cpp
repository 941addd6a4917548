#include "html/HSLUtils.h"

#include <cmath>

namespace kf {
namespace {

// Rounds halves to even, as the colour arithmetic everywhere in the viewer does.
int RoundChannel(double value) { return static_cast<int>(std::nearbyint(value * 255)); }

int HueToChannel(double h, double m1, double m2) {
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    double v = m1;
    if (6 * h < 1)
        v = m1 + (m2 - m1) * 6 * h;
    else if (2 * h < 1)
        v = m2;
    else if (3 * h < 2)
        v = m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return RoundChannel(v);
}

TColor Rgb(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

}  // namespace

TColor CssHslToColor(int hue, int saturation, int lightness) {
    return HslToRgb(lightness / 100.0, saturation / 100.0, hue / 360.0);
}

TColor HslToRgb(double lightness, double saturation, double hue) {
    if (saturation == 0) {
        const int grey = RoundChannel(lightness);
        return Rgb(grey, grey, grey);
    }
    const double m2 = lightness <= 0.5 ? lightness * (saturation + 1) : lightness + saturation - lightness * saturation;
    const double m1 = 2 * lightness - m2;
    return Rgb(HueToChannel(hue + 1.0 / 3, m1, m2), HueToChannel(hue, m1, m2), HueToChannel(hue - 1.0 / 3, m1, m2));
}

}  // namespace kf
