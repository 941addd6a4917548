#pragma once
// The display state every part of the viewer shares, worked out once from
// the screen: its colour depth, the palette the viewer draws with on
// 256-colour screens and the flag that makes colours palette-relative
// there; and the edit control of HTML text fields.
#include <windows.h>

#include <array>
#include <span>

#include "ui/Edit.h"

namespace kf {

// 4, 8 or 24: bits per pixel times planes, normalised.
int NormalizedColorBits(int bits);
// Reads the screen on the first call (and sets PaletteRelativeFlag);
// later calls keep what it found.
void InitDisplayState();
int ScreenColorBits();
// The web palette on an 8-bit screen; null otherwise.
HPALETTE ViewerPalette();
// The state of a screen of Bits; tests and the first call use it.
void SetDisplayState(int bits, HDC screen);

// The web palette: the 20 system colours at both ends, a 6 x 6 x 6 cube of
// the levels 55 to 255 without white, greys between, and (255, 255, 254) in
// place of the grey 250.
using TPaletteEntries = std::array<PALETTEENTRY, 256>;
TPaletteEntries WebPaletteEntries(const TPaletteEntries& system);
HPALETTE CreateWebPalette(HDC dc);
// A logical palette of the entries (at most 256).
HPALETTE CreatePaletteOf(std::span<const PALETTEENTRY> entries);

// The edit control of HTML text fields: Ctrl+A selects the whole text.
class ThtEdit : public TEdit {
public:
    using TEdit::TEdit;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace kf
