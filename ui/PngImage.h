#pragma once
// PNG pictures: the decoded image (see PngCodec.h) with access to its
// header, palette, colour and alpha rows, drawn with its transparency
// (alpha channel, palette transparency or a transparent colour) over
// whatever lies below.
#include "ui/Graphic.h"
#include "ui/PngCodec.h"

namespace kf {

// How the image is transparent: not at all, by one colour (a transparent
// colour, or a palette whose entries are each fully transparent or opaque),
// or by degrees (an alpha channel, or a palette with partial entries).
enum class TPngTransparency { None, Bit, Partial };

class TPngImage : public TGraphic {
    KF_CLASS_INFO
public:
    int Width() const override { return static_cast<int>(data_.Width); }
    int Height() const override { return static_cast<int>(data_.Height); }
    TPngColorType ColorType() const { return data_.ColorType; }
    const TPngData& Data() const { return data_; }

    // A blank (black, opaque) image of the colour type, 8 bits per sample.
    void CreateBlank(TPngColorType colorType, int width, int height);
    // Gives a grey or colour image an alpha channel (all opaque): type 0
    // becomes 4, type 2 becomes 6; other types are left alone.
    void CreateAlpha();
    // Row Y: blue, green, red per pixel for colour images, else one byte.
    uint8_t* Scanline(int y);
    // Row Y of the alpha channel; null without one.
    uint8_t* AlphaScanline(int y);
    int PaletteCount() const { return static_cast<int>(data_.Palette.size()); }
    TPngRgb PaletteEntry(int index) const { return data_.Palette.at(static_cast<size_t>(index)); }
    void SetPaletteEntry(int index, TPngRgb color);

    TPngTransparency TransparencyMode() const;
    // The colour that Bit transparency leaves out.
    TPngRgb TransparentColor() const;
    // The colour of a pixel of any type (palette entries looked up).
    TPngRgb PixelColor(int x, int y) const;
    // The pixel's opacity from whatever transparency the image has.
    uint8_t PixelAlpha(int x, int y) const;

    void Draw(TCanvas& canvas, const RECT& rect) const override;
    void LoadFromBytes(std::span<const uint8_t> data) override;
    std::string SaveToBytes() const override { return EncodePng(data_); }
    void Assign(const TPersistent& source) override;
    // Call after changing rows or the palette directly.
    void Modified() { Changed(); }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * data_.Width + static_cast<size_t>(x); }

    TPngData data_;
};

inline constexpr TTypeInfo TypePngImage = ClassTypeInfo(L"TPngImage", &TPngImage::StaticClassInfo);

}  // namespace kf
