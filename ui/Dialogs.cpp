#include "ui/Dialogs.h"

namespace kf {

namespace {

TChooseColorCall chooseColor = ChooseColorW;
TChooseFontCall chooseFont = ChooseFontW;

TFontStyles StylesOf(const LOGFONTW& font) {
    return (font.lfWeight >= FW_BOLD ? 1u << fsBold : 0) | (font.lfItalic ? 1u << fsItalic : 0) |
           (font.lfUnderline ? 1u << fsUnderline : 0) | (font.lfStrikeOut ? 1u << fsStrikeOut : 0);
}

TFontPitch PitchOf(const LOGFONTW& font) {
    switch (font.lfPitchAndFamily & 3) {
    case FIXED_PITCH: return TFontPitch::Fixed;
    case VARIABLE_PITCH: return TFontPitch::Variable;
    default: return TFontPitch::Default;
    }
}

}  // namespace

void SetChooseColorCall(TChooseColorCall call) { chooseColor = call ? call : ChooseColorW; }
void SetChooseFontCall(TChooseFontCall call) { chooseFont = call ? call : ChooseFontW; }

bool TColorDialog::Execute(HWND owner) {
    // The dialog's sixteen custom colours live as long as the program.
    static COLORREF custom[16] = {};
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.rgbResult = ColorToRGB(Color);
    dialog.lpCustColors = custom;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!chooseColor(&dialog)) return false;
    Color = static_cast<TColor>(dialog.rgbResult);
    return true;
}

bool TFontDialog::Execute(HWND owner) {
    LOGFONTW chosen = Font.LogFont();
    CHOOSEFONTW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpLogFont = &chosen;
    dialog.rgbColors = ColorToRGB(Font.Color());
    dialog.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    if (!chooseFont(&dialog)) return false;
    Font.SetName(chosen.lfFaceName);
    Font.SetHeight(chosen.lfHeight);
    Font.SetStyle(StylesOf(chosen));
    Font.SetCharset(chosen.lfCharSet);
    Font.SetPitch(PitchOf(chosen));
    Font.SetColor(static_cast<TColor>(dialog.rgbColors));
    return true;
}

}  // namespace kf
