#include "controls/FormShapeImage.h"

#include "controls/GlyphButtonBase.h"
#include "engine/core/EngineError.h"
#include "ui/Form.h"
#include "ui/GdiObject.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

using Shape = TQzFormShape;
constexpr TPropInfo ShapeProps[] = {
    Prop<&TControl::Align, &TControl::SetAlign>(L"Align", TypeAlign, static_cast<int>(TAlign::alClient)),
    Prop<&TImage::Transparent, &TImage::SetTransparent>(L"Transparent", TypeBoolean, 1),
    Prop<&Shape::AllowFormDrag, &Shape::SetAllowFormDrag>(L"AllowFormDrag", TypeBoolean, 1),
    Prop<&Shape::OnFormShow>(L"OnFormShow", TypeNotifyEvent),
    Prop<&Shape::About, &Shape::SetAbout>(L"About", TypeQzAboutInfo, 0),
};

// SC_MOVE with the caption hit-test code: the window manager drags the form.
constexpr WPARAM MoveByCaption = 0xF012;

}  // namespace

const TClassInfo& TQzFormShape::StaticClassInfo() {
    static const TClassInfo info{L"TQzFormShape", &TImage::StaticClassInfo(), &Construct<TQzFormShape>, ShapeProps};
    return info;
}

TQzFormShape::TQzFormShape(TComponent* owner) : TImage(owner) {
    SetAlign(TAlign::alClient);
    SetTransparent(true);
    if (InState(csDesigning)) return;
    auto* form = dynamic_cast<TCustomForm*>(owner);
    if (!form) throw EEngineError(L"Invalid class typecast");
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->OnShow = TNotifyEvent::Bind<&TQzFormShape::FormShown>(this);
}

void TQzFormShape::FormShown(TObject*) {
    BuildFormRegion();
    OnFormShow(this);
}

void TQzFormShape::BuildFormRegion() {
    if (regionBuilt_) return;
    regionBuilt_ = true;
    TBitmap work(Picture().Width(), Picture().Height());
    if (auto* bitmap = dynamic_cast<TBitmap*>(Picture().Graphic()); bitmap && !bitmap->Empty()) {
        uint32_t corner = bitmap->ScanLine(bitmap->Height() - 1)[0];
        for (int y = 0; y < work.Height(); ++y)
            for (int x = 0; x < work.Width(); ++x) work.ScanLine(y)[x] = corner;
    }
    if (TGraphic* graphic = Picture().Graphic()) work.Canvas().Draw(0, 0, *graphic);
    GdiFlush();
    HRGN region = BuildRegion(work);
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    if (!form) {
        if (region) DeleteObject(region);
        return;
    }
    // The window owns the region from here on.
    if (!SetWindowRgn(form->Handle(), region, TRUE) && region) DeleteObject(region);
}

HRGN TQzFormShape::BuildRegion(TBitmap& bitmap) {
    if (!Transparent() || bitmap.Empty()) return nullptr;
    GdiFlush();
    int width = bitmap.Width(), height = bitmap.Height();
    uint32_t key = bitmap.ScanLine(height - 1)[0] & 0xFFFFFF;
    TGdiObject<HRGN> result;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width;) {
            if ((row[x] & 0xFFFFFF) == key) {
                ++x;
                continue;
            }
            int start = x;
            while (x < width && (row[x] & 0xFFFFFF) != key) ++x;
            TGdiObject<HRGN> run(CreateRectRgn(start, y, x, y + 1));
            if (!result) result = std::move(run);
            else CombineRgn(result.Get(), result.Get(), run.Get(), RGN_OR);
        }
    }
    return result.Release();
}

void TQzFormShape::MouseDown(TMouseButton button, int x, int y) {
    TImage::MouseDown(button, x, y);
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    if (!allowFormDrag_ || !form || !form->HandleAllocated()) return;
    ReleaseCapture();
    SendMessageW(form->Handle(), WM_SYSCOMMAND, MoveByCaption, 0);
}

}  // namespace kf
