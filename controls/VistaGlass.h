#pragma once
// The glass frame component a page file may place: it extends its form's
// glass frame into the client area and switches double buffering of the
// page's standard windowed controls with the glass, so that they paint
// correctly over it. Every property acts on the owner form.
#include "ui/Component.h"

namespace kf {

namespace Win11Forms {
class TForm;
}

class TVistaGlass : public TComponent {
    KF_CLASS_INFO
public:
    explicit TVistaGlass(TComponent* owner) : TComponent(owner) {}

    // The owner form's margins (0 left, 1 top, 2 right, 3 bottom). Values
    // written while the page streams in are only held: the form keeps the
    // glass frame its own streamed properties give it.
    int GlassMargin(int index) const;
    void SetGlassMargin(int index, int value);
    template <int Index>
    int Margin() const {
        return GlassMargin(Index);
    }
    template <int Index>
    void SetMargin(int value) {
        SetGlassMargin(Index, value);
    }
    bool SheetofGlass() const;
    void SetSheetofGlass(bool value);
    bool GlassEnabled() const { return glassEnabled_; }
    // Also while streaming; a form whose Tag is 1 keeps its frame and controls.
    void SetGlassEnabled(bool value);

private:
    Win11Forms::TForm* Form() const;

    bool glassEnabled_ = false;
    int heldMargins_[4] = {};
    bool heldSheet_ = false;
};

// Whether glass switches Component's double buffering: the standard
// windowed controls that paint through the system, not the controls that
// draw themselves for glass.
bool BuffersWithGlass(const TComponent& component);

}  // namespace kf
