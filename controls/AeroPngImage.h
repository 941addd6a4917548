#pragma once
// A PNG image control for glass frames: shows one PNG with its alpha
// channel, sizes itself to the image, and draws half transparent when
// disabled.
#include "ui/GraphicControl.h"
#include "ui/PngImage.h"

namespace kf {

class TAeroPngImage : public TGraphicControl {
    KF_CLASS_INFO
public:
    explicit TAeroPngImage(TComponent* owner);
    TPngImage& PngImage() { return png_; }
    // Copies Image into the owned image.
    void SetPngImage(TPngImage* image);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
    void SetEnabled(bool enabled) override;

protected:
    void Paint(TCanvas& canvas) override;

private:
    TPngImage* PngObject() const { return const_cast<TPngImage*>(&png_); }
    void PngChanged(TObject*);
    friend struct AeroPngImageProps;

    TPngImage png_;
    bool autoSize_ = false;
};

}  // namespace kf
