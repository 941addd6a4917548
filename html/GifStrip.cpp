// The strip of a GIF: frame k is the screen after images 0 .. k, drawn into
// the k-th screen-wide column, so that showing a frame is a rectangle copy.
#include <algorithm>
#include <cstring>

#include "html/GifFile.h"

namespace kf {

namespace {

constexpr uint32_t kMaskTransparent = 0x00FFFFFF;

class TStripBuilder {
public:
    TStripBuilder(const TGif& gif, TBitmap& colors, TBitmap* mask)
        : gif_(gif), colors_(colors), mask_(mask), width_(gif.ScreenWidth()), height_(gif.ScreenHeight()) {}

    void Build() {
        for (int k = 0; k < gif_.ImageCount(); ++k) {
            PaintImage(k);
            if (k + 1 == gif_.ImageCount()) break;
            CopyColumn(k);
            if (mask_ && (gif_.ImageDisposal(k) == 2 || gif_.ImageDisposal(k) == 3)) ClearImageArea(k);
        }
    }

private:
    // A transparent pixel of the first image is black and masked; of a later
    // one it is left alone, so the frame before shows through.
    void PaintImage(int k) {
        const TGifImageDescriptor& image = gif_.ImageDescriptor(k);
        const TGifColorTable& table = gif_.ColorTables()[static_cast<size_t>(image.ColorTableIndex)];
        const int transparent = gif_.TransparentIndex(k);
        const int rows = std::min(image.Height, height_ - image.Top);
        const int columns = std::min(image.Width, width_ - image.Left);
        for (int y = 0; y < rows; ++y) {
            uint32_t* colors = colors_.ScanLine(image.Top + y) + ColumnStart(k) + image.Left;
            uint32_t* mask = mask_ ? mask_->ScanLine(image.Top + y) + ColumnStart(k) + image.Left : nullptr;
            const uint8_t* indexes = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
            for (int x = 0; x < columns; ++x) {
                if (indexes[x] == transparent) {
                    if (k > 0) continue;
                    colors[x] = 0;
                    if (mask) mask[x] = kMaskTransparent;
                    continue;
                }
                const uint32_t rgb = table.Colors[indexes[x]];
                colors[x] = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
                if (mask) mask[x] = 0;
            }
        }
    }

    void CopyColumn(int k) {
        for (int y = 0; y < height_; ++y) {
            for (TBitmap* bitmap : {&colors_, mask_}) {
                if (!bitmap) continue;
                uint32_t* row = bitmap->ScanLine(y);
                std::memcpy(row + ColumnStart(k + 1), row + ColumnStart(k), static_cast<size_t>(width_) * 4);
            }
        }
    }

    // Disposal to the background: the image's area in the next frame shows
    // what lies below the picture.
    void ClearImageArea(int k) {
        const TGifImageDescriptor& image = gif_.ImageDescriptor(k);
        const int right = std::min(width_, image.Left + image.Width);
        const int bottom = std::min(height_, image.Top + image.Height);
        for (int y = image.Top; y < bottom; ++y) {
            uint32_t* row = mask_->ScanLine(y) + ColumnStart(k + 1);
            for (int x = image.Left; x < right; ++x) row[x] = kMaskTransparent;
        }
    }

    size_t ColumnStart(int k) const { return static_cast<size_t>(k) * static_cast<size_t>(width_); }

    const TGif& gif_;
    TBitmap& colors_;
    TBitmap* mask_;
    int width_, height_;
};

}  // namespace

std::unique_ptr<TBitmap> TGif::BuildStrip(TBitmap& strip) const {
    const bool transparent = AnyTransparent();
    const int64_t bytes = GifStripBytes(ScreenWidth(), ScreenHeight(), ImageCount());
    if (bytes > kGifMaxStripBytes || (transparent && bytes > kGifMaxMaskedStripBytes)) throw EGifError(gifTooLarge);
    const int stripWidth = ScreenWidth() * ImageCount();
    std::unique_ptr<TBitmap> mask;
    if (transparent) {
        mask = std::make_unique<TBitmap>(stripWidth, ScreenHeight());
        for (int y = 0; y < ScreenHeight() && stripWidth > 0; ++y)
            std::fill_n(mask->ScanLine(y), stripWidth, kMaskTransparent);
    }
    strip.SetSize(stripWidth, ScreenHeight());
    if (stripWidth > 0) TStripBuilder(*this, strip, mask.get()).Build();
    return mask;
}

}  // namespace kf
