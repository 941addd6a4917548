#pragma once
// Windows metafiles as viewer images: enhanced metafiles and placeable
// Windows metafiles, drawn stretched into their box, with the bitmaps that
// transparent drawing and printing need made on first use.
#include <windows.h>

#include <memory>

#include "ui/Bitmap.h"

namespace kf {

class ThtMetaFile : public TGraphic {
    KF_CLASS_INFO
public:
    ThtMetaFile() = default;
    ~ThtMetaFile() override;
    ThtMetaFile(const ThtMetaFile&) = delete;
    ThtMetaFile& operator=(const ThtMetaFile&) = delete;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Draw(TCanvas& canvas, const RECT& rect) const override;
    // An enhanced metafile or a placeable Windows metafile; raises
    // EInvalidGraphic for anything else. A failed load changes nothing.
    void LoadFromBytes(std::span<const uint8_t> data) override;
    // The enhanced metafile.
    std::string SaveToBytes() const override;

    // The metafile drawn on black, and its mask (white where nothing was
    // drawn); null when they cannot be made (asked again, they are tried
    // again).
    const TBitmap* MaskedBitmap();
    const TBitmap* MetafileMask();
    // The metafile drawn on white; null when it cannot be made.
    const TBitmap* WhiteBitmap();

private:
    void SetHandle(HENHMETAFILE handle, int width, int height);
    std::unique_ptr<TBitmap> DrawnOn(uint32_t rgb) const;
    void MakeMaskedPair();

    HENHMETAFILE handle_ = nullptr;
    int width_ = 0, height_ = 0;
    std::unique_ptr<TBitmap> maskedBitmap_, metafileMask_, whiteBitmap_;
};

}  // namespace kf
