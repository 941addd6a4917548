#pragma once
// The PNG file format over zlib, independent of any drawing: a decoded
// image keeps its colour type with 8 bits per sample (16-bit samples keep
// their high byte, smaller ones are widened; palette indexes stay indexes),
// colour pixels as blue, green, red, alpha in a plane of its own. Decoding
// checks every chunk's CRC, the header's fields, the size of the image data
// and every filter type; anything wrong raises EInvalidGraphic.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kf {

enum TPngColorType : uint8_t { pctGrey = 0, pctRgb = 2, pctPalette = 3, pctGreyAlpha = 4, pctRgbAlpha = 6 };

struct TPngRgb {
    uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TPngRgb&) const = default;
};

struct TPngData {
    uint32_t Width = 0, Height = 0;
    TPngColorType ColorType = pctRgb;
    uint8_t FileBitDepth = 8;  // as the file had it; samples here are 8 bits
    bool Interlaced = false;   // as the file had it; written without interlace
    std::vector<TPngRgb> Palette;
    std::vector<uint8_t> PaletteAlpha;  // the tRNS entries of a palette image
    bool HasTransparentColor = false;   // a tRNS colour of a grey or colour image
    TPngRgb TransparentColor;           // grey: all three channels the grey level
    std::vector<uint8_t> Pixels;        // grey or index: 1 byte; colour: blue, green, red
    std::vector<uint8_t> Alpha;         // types 4 and 6: 1 byte per pixel

    int BytesPerPixel() const { return ColorType == pctRgb || ColorType == pctRgbAlpha ? 3 : 1; }
    bool HasAlpha() const { return ColorType == pctGreyAlpha || ColorType == pctRgbAlpha; }
};

TPngData DecodePng(std::span<const uint8_t> file);
std::string EncodePng(const TPngData& image);

}  // namespace kf
