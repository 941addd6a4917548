#pragma once
// JPEG pictures, decoded by libjpeg into a bitmap; the file is kept as read.
#include <memory>

#include "ui/Bitmap.h"

namespace kf {

class TJPEGImage : public TGraphic {
    KF_CLASS_INFO
public:
    int Width() const override { return bitmap_.Width(); }
    int Height() const override { return bitmap_.Height(); }
    const TBitmap& Bitmap() const { return bitmap_; }
    void Draw(TCanvas& canvas, const RECT& rect) const override { bitmap_.Draw(canvas, rect); }
    // Raises EInvalidGraphic for a damaged file.
    void LoadFromBytes(std::span<const uint8_t> data) override;
    std::string SaveToBytes() const override { return file_; }
    // Picture data of a form file: a 32-bit size, then the file.
    void ReadData(std::span<const uint8_t> data) override;
    std::string WriteData() const override { return SizedData(); }
    void Assign(const TPersistent& source) override;

private:
    TBitmap bitmap_;
    std::string file_;
};

}  // namespace kf
