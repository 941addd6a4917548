#pragma once
// Colour reduction for displays of 8 bits per pixel or fewer: a true-colour
// bitmap redrawn in the colours of a palette, the quantisation error spread
// by Floyd-Steinberg dithering. Bitmaps here are 32-bit, so the result
// holds the palette's colours rather than indexes.
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kf {

class TBitmap;

class TColorLookup {
public:
    virtual ~TColorLookup() = default;
    virtual int EntryCount() const = 0;
    // The index of the entry for the colour; R, G, B receive the entry's colour.
    virtual int MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) = 0;
};

// Any palette: each 15-bit colour cell remembers the nearest entry (least
// sum of channel differences, the first of equals) found for its first colour.
class TFastColorLookup : public TColorLookup {
public:
    explicit TFastColorLookup(const std::vector<PALETTEENTRY>& entries);
    int EntryCount() const override { return static_cast<int>(entries_.size()); }
    int MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) override;

private:
    std::vector<PALETTEENTRY> entries_;
    std::vector<int16_t> cells_;
};

// The 216-colour cube of the levels 0, 51 .. 255.
class TNetscapeColorLookup : public TColorLookup {
public:
    int EntryCount() const override { return 216; }
    int MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) override;
};

// Rows walk alternately left to right and right to left.
class TDitherEngine {
public:
    TDitherEngine(int rowWidth, TColorLookup& colorMap) : rowWidth_(rowWidth), colorMap_(colorMap) {}
    virtual ~TDitherEngine() = default;
    virtual int DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b);
    virtual void StartNextRow();
    int StepDir() const { return stepDir_; }
    int CurColumn() const { return curColumn_; }

protected:
    int rowWidth_;

private:
    TColorLookup& colorMap_;
    int stepDir_ = 1, curColumn_ = 0;
};

// Passes 7/16 of a pixel's error on along the row and 3/16, 5/16 and 1/16
// to the three pixels below it.
class TFloydSteinbergEngine : public TDitherEngine {
public:
    TFloydSteinbergEngine(int rowWidth, TColorLookup& colorMap);
    int DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) override;
    void StartNextRow() override;

private:
    struct TChannel {
        std::vector<int> Errors;  // row width + 2
        int Next = 0, Lower = 0, LowerBack = 0;
    };
    std::array<TChannel, 3> channels_;
    int row_ = 0;  // the entry behind the current column
};

// Palettes: the 216-colour cube, and the colours an octree quantiser finds
// in the bitmap (with KeepSystemColors inside the 20 static ones).
HPALETTE CreateCubePalette();
HPALETTE CreateOptimizedPalette(const TBitmap& bitmap, int colors, int colorBits, bool keepSystemColors);

// Reduction: 0 a copy, 1 the 20 static colours, 3 the 216-colour cube, 4
// the viewer's web palette, 5 an optimised palette; other values give a
// blank (black) bitmap, as does a dither mode other than 0 (none) and 1
// (Floyd-Steinberg).
std::unique_ptr<TBitmap> ReduceBitmapColors(const TBitmap& bitmap, int reduction, int ditherMode);
// What the image loading calls on a screen of 8 bits or fewer: null for an
// empty bitmap.
std::unique_ptr<TBitmap> ConvertToPaletteBitmap(const TBitmap& bitmap);

}  // namespace kf
