#include "ui/PngImage.h"

#include <windows.h>

#include <algorithm>

#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

const TClassInfo& TPngImage::StaticClassInfo() {
    static const TClassInfo info{L"TPngImage", &TGraphic::StaticClassInfo()};
    return info;
}

void TPngImage::CreateBlank(TPngColorType colorType, int width, int height) {
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > MaxBitmapPixels)
        throw EInvalidGraphic(L"PNG image is not valid: size");
    data_ = TPngData{};
    data_.Width = static_cast<uint32_t>(width);
    data_.Height = static_cast<uint32_t>(height);
    data_.ColorType = colorType;
    size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    data_.Pixels.assign(pixels * data_.BytesPerPixel(), 0);
    if (data_.HasAlpha()) data_.Alpha.assign(pixels, 255);
    if (colorType == pctPalette) data_.Palette.assign(1, TPngRgb{});
    Changed();
}

void TPngImage::CreateAlpha() {
    if (data_.ColorType != pctGrey && data_.ColorType != pctRgb) return;
    data_.ColorType = data_.ColorType == pctGrey ? pctGreyAlpha : pctRgbAlpha;
    data_.Alpha.assign(static_cast<size_t>(data_.Width) * data_.Height, 255);
    data_.HasTransparentColor = false;
    Changed();
}

uint8_t* TPngImage::Scanline(int y) { return &data_.Pixels[Index(0, y) * data_.BytesPerPixel()]; }

uint8_t* TPngImage::AlphaScanline(int y) { return data_.HasAlpha() ? &data_.Alpha[Index(0, y)] : nullptr; }

void TPngImage::SetPaletteEntry(int index, TPngRgb color) {
    data_.Palette.at(static_cast<size_t>(index)) = color;
    Changed();
}

TPngTransparency TPngImage::TransparencyMode() const {
    if (data_.HasAlpha()) return TPngTransparency::Partial;
    if (data_.HasTransparentColor) return TPngTransparency::Bit;
    if (data_.PaletteAlpha.empty()) return TPngTransparency::None;
    bool bitOnly = std::all_of(data_.PaletteAlpha.begin(), data_.PaletteAlpha.end(),
                               [](uint8_t a) { return a == 0 || a == 255; });
    return bitOnly ? TPngTransparency::Bit : TPngTransparency::Partial;
}

TPngRgb TPngImage::TransparentColor() const {
    if (data_.HasTransparentColor) return data_.TransparentColor;
    for (size_t i = 0; i < data_.PaletteAlpha.size(); ++i)
        if (data_.PaletteAlpha[i] == 0) return data_.Palette[i];
    return {};
}

TPngRgb TPngImage::PixelColor(int x, int y) const {
    size_t i = Index(x, y);
    switch (data_.ColorType) {
    case pctPalette: return data_.Palette[data_.Pixels[i]];
    case pctRgb:
    case pctRgbAlpha: return {data_.Pixels[i * 3 + 2], data_.Pixels[i * 3 + 1], data_.Pixels[i * 3]};
    default: return {data_.Pixels[i], data_.Pixels[i], data_.Pixels[i]};
    }
}

uint8_t TPngImage::PixelAlpha(int x, int y) const {
    size_t i = Index(x, y);
    if (data_.HasAlpha()) return data_.Alpha[i];
    if (data_.ColorType == pctPalette) {
        uint8_t index = data_.Pixels[i];
        return index < data_.PaletteAlpha.size() ? data_.PaletteAlpha[index] : 255;
    }
    return data_.HasTransparentColor && PixelColor(x, y) == data_.TransparentColor ? 0 : 255;
}

void TPngImage::Draw(TCanvas& canvas, const RECT& r) const {
    if (Empty()) return;
    TBitmap premultiplied(Width(), Height());
    for (int y = 0; y < Height(); ++y) {
        uint32_t* row = premultiplied.ScanLine(y);
        for (int x = 0; x < Width(); ++x) {
            TPngRgb c = PixelColor(x, y);
            uint32_t a = PixelAlpha(x, y);
            row[x] = (a << 24) | ((c.Red * a / 255) << 16) | ((c.Green * a / 255) << 8) | (c.Blue * a / 255);
        }
    }
    TMemoryDC source;
    TSelectObject select(source.Get(), premultiplied.Handle());
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(canvas.Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top, source.Get(), 0, 0, Width(),
               Height(), blend);
}

void TPngImage::LoadFromBytes(std::span<const uint8_t> data) {
    data_ = DecodePng(data);
    Changed();
}

void TPngImage::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TPngImage*>(&source);
    if (!other) return TPersistent::Assign(source);
    data_ = other->data_;
    Changed();
}

}  // namespace kf
