#include "controls/PngFunctions.h"

#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Rounding.h"

namespace kf {

namespace {

constexpr int HlsMax = 240;  // the range of ColorRGBToHLS

uint8_t ScaledAlpha(uint8_t alpha, uint8_t amount) { return static_cast<uint8_t>(RoundEven(alpha / 256.0 * (amount + 1))); }

// Applies Change to each colour of the image: the palette entries of a
// palette image, every pixel of a colour image.
void ForEachColour(TPngImage& image, const std::function<TPngRgb(TPngRgb)>& change) {
    if (image.ColorType() == pctPalette) {
        for (int i = 0; i < image.PaletteCount(); ++i) image.SetPaletteEntry(i, change(image.PaletteEntry(i)));
        return;
    }
    for (int y = 0; y < image.Height(); ++y) {
        uint8_t* row = image.Scanline(y);
        for (int x = 0; x < image.Width(); ++x) {
            uint8_t* p = row + x * 3;
            TPngRgb c = change({p[2], p[1], p[0]});
            p[0] = c.Blue, p[1] = c.Green, p[2] = c.Red;
        }
    }
    image.Modified();
}

bool IsGrey(const TPngImage& image) { return image.ColorType() == pctGrey || image.ColorType() == pctGreyAlpha; }

void DrawCopy(const TPngImage& image, TCanvas& canvas, const RECT& rect, const std::function<void(TPngImage&)>& change) {
    TPngImage copy;
    copy.Assign(image);
    change(copy);
    canvas.StretchDraw(rect, copy);
}

}  // namespace

const TClassInfo& TPNGObject::StaticClassInfo() {
    static const TClassInfo info{L"TPNGObject", &TPngImage::StaticClassInfo()};
    return info;
}

void RegisterPngObjectFormat() { RegisterGraphicClass(L"TPNGObject", L"", &CreateGraphic<TPNGObject>); }

void DrawPngImage(const TPngImage& image, TCanvas& canvas, const RECT& rect, TPngOptions options) {
    if (options == 0) return canvas.StretchDraw(rect, image);
    DrawCopy(image, canvas, rect, [options](TPngImage& copy) {
        if (options & pngBlendOnDisabled) BlendPngAlpha(copy, 127);
        if (options & pngGrayscaleOnDisabled) GrayPngColours(copy, 255);
    });
}

void DrawPngDarkened(const TPngImage& image, TCanvas& canvas, const RECT& rect, uint8_t amount) {
    DrawCopy(image, canvas, rect, [amount](TPngImage& copy) { ShiftPngLuminance(copy, false, amount); });
}

void DrawPngLightened(const TPngImage& image, TCanvas& canvas, const RECT& rect, uint8_t amount) {
    DrawCopy(image, canvas, rect, [amount](TPngImage& copy) { ShiftPngLuminance(copy, true, amount); });
}

void BlendPngAlpha(TPngImage& image, uint8_t amount) {
    bool bitMode = image.TransparencyMode() == TPngTransparency::Bit;
    TPngRgb transparent = image.TransparentColor();
    auto leftOut = [&](int x, int y) { return bitMode && image.PixelColor(x, y) == transparent; };
    if (image.ColorType() == pctGrey || image.ColorType() == pctPalette) {
        TPngImage blended;
        blended.CreateBlank(pctRgbAlpha, image.Width(), image.Height());
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
                TPngRgb c = image.PixelColor(x, y);
                uint8_t* p = blended.Scanline(y) + x * 3;
                p[0] = c.Blue, p[1] = c.Green, p[2] = c.Red;
                blended.AlphaScanline(y)[x] = leftOut(x, y) ? 0 : amount;
            }
        image.Assign(blended);
        return;
    }
    if (image.ColorType() == pctRgb) image.CreateAlpha();
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            uint8_t& alpha = image.AlphaScanline(y)[x];
            alpha = leftOut(x, y) ? 0 : ScaledAlpha(alpha, amount);
        }
    image.Modified();
}

void GrayPngColours(TPngImage& image, uint8_t amount) {
    if (IsGrey(image)) return;
    ForEachColour(image, [amount](TPngRgb c) {
        int grey = std::clamp(RoundEven(c.Red * 0.30 + c.Green * 0.59 + c.Blue * 0.11), 0, 255);
        auto mix = [&](uint8_t channel) {
            return static_cast<uint8_t>(RoundEven(channel / 256.0 * (255 - amount)) + RoundEven(grey / 256.0 * (amount + 1)));
        };
        return TPngRgb{mix(c.Red), mix(c.Green), mix(c.Blue)};
    });
}

void ShiftPngLuminance(TPngImage& image, bool lighten, uint8_t amount) {
    if (IsGrey(image)) return;
    ForEachColour(image, [lighten, amount](TPngRgb c) {
        WORD hue = 0, luminance = 0, saturation = 0;
        ColorRGBToHLS(RGB(c.Red, c.Green, c.Blue), &hue, &luminance, &saturation);
        // The conversion's scale ends at 240: a luminance above it wraps to
        // dark colours, so lightening stops there.
        int shifted = lighten ? std::min(luminance + amount, HlsMax) : std::max(luminance - amount, 0);
        COLORREF rgb = ColorHLSToRGB(hue, static_cast<WORD>(shifted), saturation);
        return TPngRgb{GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
    });
}

}  // namespace kf
