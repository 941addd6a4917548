#include "html/DitherUnit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "html/HtmlGlobals.h"
#include "ui/Bitmap.h"

namespace kf {

namespace {

int CellKey(uint8_t red, uint8_t green, uint8_t blue) { return (red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10); }

std::vector<PALETTEENTRY> PaletteEntries(HPALETTE palette) {
    std::vector<PALETTEENTRY> entries(256);
    entries.resize(palette ? GetPaletteEntries(palette, 0, 256, entries.data()) : 0);
    return entries;
}

std::vector<PALETTEENTRY> ViewerEntries() {
    if (HPALETTE palette = ViewerPalette()) return PaletteEntries(palette);
    // Not a palette screen: the same colours around the screen's static ones.
    TPaletteEntries system{};
    HDC screen = GetDC(nullptr);
    GetSystemPaletteEntries(screen, 0, 256, system.data());
    ReleaseDC(nullptr, screen);
    const TPaletteEntries web = WebPaletteEntries(system);
    return {web.begin(), web.end()};
}

std::unique_ptr<TColorLookup> LookupFor(int reduction) {
    switch (reduction) {
    case 1: return std::make_unique<TFastColorLookup>(PaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE))));
    case 3: return std::make_unique<TNetscapeColorLookup>();
    case 4: return std::make_unique<TFastColorLookup>(ViewerEntries());
    default: return nullptr;
    }
}

std::unique_ptr<TDitherEngine> EngineFor(int ditherMode, int rowWidth, TColorLookup& lookup) {
    if (ditherMode == 0) return std::make_unique<TDitherEngine>(rowWidth, lookup);
    if (ditherMode == 1) return std::make_unique<TFloydSteinbergEngine>(rowWidth, lookup);
    return nullptr;
}

}  // namespace

TFastColorLookup::TFastColorLookup(const std::vector<PALETTEENTRY>& entries) : entries_(entries), cells_(32768, -1) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        int16_t& cell = cells_[CellKey(entries_[i].peRed, entries_[i].peGreen, entries_[i].peBlue)];
        if (cell < 0) cell = static_cast<int16_t>(i);
    }
}

int TFastColorLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) {
    int16_t& cell = cells_[CellKey(red, green, blue)];
    if (cell < 0) {
        int best = INT_MAX;
        for (size_t i = 0; i < entries_.size(); ++i) {
            const PALETTEENTRY& e = entries_[i];
            const int distance = std::abs(e.peRed - red) + std::abs(e.peGreen - green) + std::abs(e.peBlue - blue);
            if (distance < best) best = distance, cell = static_cast<int16_t>(i);
        }
    }
    const PALETTEENTRY& entry = entries_[cell];
    r = entry.peRed, g = entry.peGreen, b = entry.peBlue;
    return cell;
}

int TNetscapeColorLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) {
    const int ri = (red + 3) / 51, gi = (green + 3) / 51, bi = (blue + 3) / 51;
    r = static_cast<uint8_t>(ri * 51), g = static_cast<uint8_t>(gi * 51), b = static_cast<uint8_t>(bi * 51);
    return 36 * ri + 6 * gi + bi;
}

int TDitherEngine::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) {
    const int index = colorMap_.MapColor(red, green, blue, r, g, b);
    curColumn_ += stepDir_;
    return index;
}

void TDitherEngine::StartNextRow() {
    stepDir_ = -stepDir_;
    curColumn_ = stepDir_ > 0 ? 0 : rowWidth_ - 1;
}

TFloydSteinbergEngine::TFloydSteinbergEngine(int rowWidth, TColorLookup& colorMap)
    : TDitherEngine(rowWidth, colorMap) {
    for (TChannel& channel : channels_) channel.Errors.assign(static_cast<size_t>(rowWidth) + 2, 0);
}

int TFloydSteinbergEngine::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                                       uint8_t& b) {
    const std::array<uint8_t, 3> in = {red, green, blue};
    std::array<uint8_t, 3> wanted{};
    for (int c = 0; c < 3; ++c) {
        const TChannel& ch = channels_[c];
        wanted[c] = static_cast<uint8_t>(std::clamp(in[c] + (ch.Errors[row_ + StepDir()] + ch.Next + 8) / 16, 0, 255));
    }
    const int index = TDitherEngine::DitherPixel(wanted[0], wanted[1], wanted[2], r, g, b);
    const std::array<uint8_t, 3> got = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        TChannel& ch = channels_[c];
        const int e = wanted[c] - got[c];
        ch.Errors[row_] = ch.LowerBack + 3 * e;
        ch.LowerBack = ch.Lower + 5 * e;
        ch.Lower = e;
        ch.Next = 7 * e;
    }
    row_ += StepDir();
    return index;
}

void TFloydSteinbergEngine::StartNextRow() {
    for (TChannel& ch : channels_) {
        ch.Errors[row_] = ch.LowerBack;
        ch.Next = ch.Lower = ch.LowerBack = 0;
    }
    TDitherEngine::StartNextRow();
    row_ = StepDir() > 0 ? 0 : rowWidth_ + 1;
}

std::unique_ptr<TBitmap> ReduceBitmapColors(const TBitmap& bitmap, int reduction, int ditherMode) {
    auto result = std::make_unique<TBitmap>(bitmap.Width(), bitmap.Height());
    GdiFlush();
    if (reduction == 0) {
        result->Assign(bitmap);
        return result;
    }
    const std::unique_ptr<TColorLookup> lookup = LookupFor(reduction);
    if (!lookup || lookup->EntryCount() == 0) return result;
    const std::unique_ptr<TDitherEngine> engine = EngineFor(ditherMode, bitmap.Width(), *lookup);
    if (!engine) return result;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* from = bitmap.ScanLine(y);
        uint32_t* to = result->ScanLine(y);
        for (int x = engine->CurColumn(); x >= 0 && x < bitmap.Width(); x = engine->CurColumn()) {
            const uint32_t p = from[x];
            uint8_t r = 0, g = 0, b = 0;
            engine->DitherPixel((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, r, g, b);
            to[x] = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
        }
        engine->StartNextRow();
    }
    return result;
}

std::unique_ptr<TBitmap> ConvertToPaletteBitmap(const TBitmap& bitmap) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return nullptr;
    return ReduceBitmapColors(bitmap, ScreenColorBits() < 8 ? 1 : 4, 1);
}

}  // namespace kf
