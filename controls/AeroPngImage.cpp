#include "controls/AeroPngImage.h"

#include "controls/PngFunctions.h"
#include "ui/PropertyTables.h"

namespace kf {

struct AeroPngImageProps {
    using A = TAeroPngImage;
    static constexpr TPropInfo List[] = {
        Prop<&A::PngObject, &A::SetPngImage>(L"PngImage", TypePngImage),
        Prop<&A::AutoSize, &A::SetAutoSize>(L"AutoSize", TypeBoolean, 0),
        ControlProps::Width, ControlProps::Height, ControlProps::Hint, ControlProps::Align, ControlProps::Anchors,
        ControlProps::Enabled, ControlProps::ParentShowHint, ControlProps::ShowHint, ControlProps::Visible,
    };
};

const TClassInfo& TAeroPngImage::StaticClassInfo() {
    static const TClassInfo info{L"TAeroPngImage", &TGraphicControl::StaticClassInfo(), &Construct<TAeroPngImage>,
                                 AeroPngImageProps::List};
    return info;
}

TAeroPngImage::TAeroPngImage(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 32, 32);
    png_.OnChange = TNotifyEvent::Bind<&TAeroPngImage::PngChanged>(this);
}

void TAeroPngImage::SetPngImage(TPngImage* image) {
    if (image) png_.Assign(*image);
}

void TAeroPngImage::PngChanged(TObject*) {
    if (png_.Width() > 0 && png_.Height() > 0) SetBounds(Left(), Top(), png_.Width(), png_.Height());
    Invalidate();
}

void TAeroPngImage::SetEnabled(bool enabled) {
    TGraphicControl::SetEnabled(enabled);
    Invalidate();
}

void TAeroPngImage::Paint(TCanvas& canvas) {
    RECT r = ClientRect();
    if (InState(csDesigning)) {
        canvas.Pen().Style = TPenStyle::Dash;
        canvas.Brush().Style = TBrushStyle::Clear;
        canvas.Rectangle(r);
    }
    DrawPngImage(png_, canvas, r, Enabled() ? TPngOptions{0} : TPngOptions{pngBlendOnDisabled});
}

}  // namespace kf
