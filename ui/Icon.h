#pragma once
// Icons: an icon file's image nearest to the requested size (32 x 32 by
// default), drawn stretched with its mask and alpha.
#include <windows.h>

#include <string>

#include "ui/Graphic.h"

namespace kf {

class TIcon : public TGraphic {
    KF_CLASS_INFO
public:
    TIcon() = default;
    ~TIcon() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    HICON Handle() const { return icon_; }
    void Draw(TCanvas& canvas, const RECT& rect) const override;
    // An icon file; raises EInvalidGraphic for a damaged one.
    void LoadFromBytes(std::span<const uint8_t> data) override;
    std::string SaveToBytes() const override { return file_; }
    void Assign(const TPersistent& source) override;

private:
    void Reset();

    HICON icon_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string file_;
};

}  // namespace kf
