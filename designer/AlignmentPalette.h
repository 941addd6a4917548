#pragma once
// The alignment palette: a small tool window of ten buttons that align the
// owning designer's selection (five horizontal modes in the top row, five
// vertical ones below, each button's Tag its mode), with a menu for
// staying on top, hints and hiding.
#include "designer/FormDesigner.h"
#include "ui/Buttons.h"
#include "ui/Menus.h"

namespace kf {

class TfrmAlignmentPalette : public TForm {
    KF_CLASS_INFO
public:
    explicit TfrmAlignmentPalette(TCustomFormDesigner* designer);
    // Stay-on-top style, hints and flat buttons as the options ask.
    void ApplyOptions(TAlignmentPaletteOptions options);
    void SetButtonsFlat(bool flat);
    TSpeedButton* Button(int index) const { return buttons_[index]; }

    void sbtHorClick(TObject* sender);
    void sbtVerClick(TObject* sender);
    void mniStayOnTopClick(TObject* sender);
    void mniShowHintsClick(TObject* sender);
    void mniHideClick(TObject* sender);

private:
    void SetStayOnTop(bool onTop);
    void SetOption(TAlignmentPaletteOption option, bool on);

    TCustomFormDesigner& designer_;
    TSpeedButton* buttons_[10] = {};
    TPopupMenu* pmnMain_;
    TMenuItem *mniStayOnTop_, *mniShowHints_, *mniHide_;
};

}  // namespace kf
