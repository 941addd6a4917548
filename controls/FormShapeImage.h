#pragma once
// The form shape image: a picture that gives its form a window of the
// picture's shape (every pixel not of the picture's transparent colour),
// without border or caption; pressing the mouse on it drags the form.
#include <windows.h>

#include "controls/GlyphButtonBase.h"
#include "ui/Bitmap.h"
#include "ui/Shapes.h"

namespace kf {

class TQzFormShape : public TImage {
    KF_CLASS_INFO
public:
    // Outside a designer the owner must be a form: it loses its border,
    // and its OnShow becomes the building of the region (a handler it had
    // is dropped; OnFormShow runs instead).
    explicit TQzFormShape(TComponent* owner);

    bool AllowFormDrag() const { return allowFormDrag_; }
    void SetAllowFormDrag(bool value) { allowFormDrag_ = value; }
    // Sets the owner form's window region once; later calls do nothing.
    void BuildFormRegion();
    // The region of Bitmap's pixels that differ from its bottom-left pixel
    // (on the low 24 bits), or none when Transparent is false or every
    // pixel is transparent. The caller owns it.
    virtual HRGN BuildRegion(TBitmap& bitmap);
    bool RegionBuilt() const { return regionBuilt_; }
    TQzAboutInfo About() const { return TQzAboutInfo::aiQuornComponents; }
    void SetAbout(TQzAboutInfo) {}

    TNotifyEvent OnFormShow;

protected:
    void MouseDown(TMouseButton button, int x, int y) override;

private:
    void FormShown(TObject*);

    bool regionBuilt_ = false;
    bool allowFormDrag_ = true;
};

}  // namespace kf
