#include "html/ColourReduction.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "html/HtmlGlobals.h"
#include "ui/Bitmap.h"
#include "ui/GdiObject.h"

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

// Octree quantisation: colours go down a tree by the bits of their
// channels; while there are more leaves than colours wanted, the deepest
// node that has children takes them in.
class TColorQuantizer {
public:
    TColorQuantizer(int colorLimit, int leafDepth) : limit_(colorLimit), leafDepth_(std::clamp(leafDepth, 1, 8)) {}
    void ScanBitmap(const TBitmap& bitmap) {
        GdiFlush();
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                const uint32_t p = bitmap.ScanLine(y)[x];
                Insert(root_, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, 0);
                while (leaves_ > limit_ && MergeDeepest()) {
                }
            }
    }
    std::vector<PALETTEENTRY> ColorTable() const {
        std::vector<PALETTEENTRY> table;
        if (root_) Fill(*root_, table);
        return table;
    }

private:
    struct TNode {
        bool Leaf = false;
        uint64_t Pixels = 0, Red = 0, Green = 0, Blue = 0;
        std::array<std::unique_ptr<TNode>, 8> Children;
    };

    void Insert(std::unique_ptr<TNode>& node, uint8_t r, uint8_t g, uint8_t b, int depth) {
        if (!node) {
            node = std::make_unique<TNode>();
            node->Leaf = depth == leafDepth_;
            if (node->Leaf) ++leaves_;
            else reducible_[depth].push_back(node.get());
        }
        if (node->Leaf) {
            ++node->Pixels, node->Red += r, node->Green += g, node->Blue += b;
            return;
        }
        const int shift = 7 - depth;
        Insert(node->Children[(((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1)], r, g, b,
               depth + 1);
    }
    bool MergeDeepest() {
        for (int depth = leafDepth_ - 1; depth >= 0; --depth) {
            if (reducible_[depth].empty()) continue;
            TNode* node = reducible_[depth].back();
            reducible_[depth].pop_back();
            int merged = 0;
            for (auto& child : node->Children) {
                if (!child) continue;
                node->Pixels += child->Pixels, node->Red += child->Red, node->Green += child->Green,
                    node->Blue += child->Blue;
                child.reset();
                ++merged;
            }
            node->Leaf = true;
            leaves_ += 1 - merged;
            return true;
        }
        return false;
    }
    static void Fill(const TNode& node, std::vector<PALETTEENTRY>& table) {
        if (node.Leaf) {
            auto mean = [&](uint64_t total) { return static_cast<BYTE>(node.Pixels ? total / node.Pixels : 0); };
            table.push_back({mean(node.Red), mean(node.Green), mean(node.Blue), 0});
            return;
        }
        for (const auto& child : node.Children)
            if (child) Fill(*child, table);
    }

    std::unique_ptr<TNode> root_;
    std::array<std::vector<TNode*>, 8> reducible_;
    int leaves_ = 0;
    int limit_, leafDepth_;
};

std::unique_ptr<TColorLookup> LookupFor(const TBitmap& bitmap, int reduction) {
    switch (reduction) {
    case 1: return std::make_unique<TFastColorLookup>(PaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE))));
    case 3: return std::make_unique<TNetscapeColorLookup>();
    case 4: return std::make_unique<TFastColorLookup>(ViewerEntries());
    case 5: {
        TGdiObject<HPALETTE> palette(CreateOptimizedPalette(bitmap, 256, 8, true));
        return std::make_unique<TFastColorLookup>(PaletteEntries(palette.Get()));
    }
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

HPALETTE CreateCubePalette() {
    std::vector<PALETTEENTRY> entries;
    for (BYTE r = 0; r < 6; ++r)
        for (BYTE g = 0; g < 6; ++g)
            for (BYTE b = 0; b < 6; ++b) entries.push_back({BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0});
    return CreatePaletteOf(entries);
}

HPALETTE CreateOptimizedPalette(const TBitmap& bitmap, int colors, int colorBits, bool keepSystemColors) {
    TColorQuantizer quantizer(keepSystemColors ? 236 : colors, colorBits);
    quantizer.ScanBitmap(bitmap);
    const std::vector<PALETTEENTRY> found = quantizer.ColorTable();
    std::vector<PALETTEENTRY> entries(keepSystemColors ? 256 : static_cast<size_t>(std::clamp(colors, 1, 256)));
    const size_t first = keepSystemColors ? 10 : 0;
    std::copy_n(found.begin(), std::min(found.size(), entries.size() - first - (keepSystemColors ? 10 : 0)),
                entries.begin() + static_cast<ptrdiff_t>(first));
    if (keepSystemColors) {
        const std::vector<PALETTEENTRY> statics = PaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
        for (size_t i = 0; i < 10 && i + 10 < statics.size(); ++i) entries[i] = statics[i], entries[246 + i] = statics[10 + i];
    }
    return CreatePaletteOf(entries);
}

std::unique_ptr<TBitmap> ReduceBitmapColors(const TBitmap& bitmap, int reduction, int ditherMode) {
    auto result = std::make_unique<TBitmap>(bitmap.Width(), bitmap.Height());
    GdiFlush();
    if (reduction == 0) {
        result->Assign(bitmap);
        return result;
    }
    const std::unique_ptr<TColorLookup> lookup = LookupFor(bitmap, reduction);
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
