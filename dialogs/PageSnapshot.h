#pragma once
// Pictures of dialog pages for their transitions: a page drawn control by
// control into an alpha canvas, keeping its look on glass and its
// transparency (labels and glow labels as text, PNG images with their
// alpha, check and radio buttons through the theme, every other control by
// what it paints), or, without visual styles, the whole window as it shows;
// and the glass margins filled where the window manager draws no glass.
#include <windows.h>

#include "dialogs/TransparentCanvas.h"

namespace kf {

class TCustomForm;
class TControl;

// The form's client area into Canvas (of the form's client size).
void DrawFormToCanvas(TCustomForm& form, TTransparentCanvas& canvas);
// The glass band Index of the form (0 left, 1 top, 2 right, 3 bottom, 4 the
// sheet of glass), empty when the form has none there.
RECT GetGlassRect(TCustomForm& form, int index);
// With composition off but visual styles on, the bands get the active
// caption's gradient colour, as the frame around them does.
void ClearGlassAreas(TCustomForm& form, TTransparentCanvas& canvas);

// The glyph rectangle of a themed check or radio glyph of GlyphHeight in a
// control at Bounds aligned top (0), centre (1) or bottom (2).
RECT ThemedCheckRect(const RECT& bounds, SIZE glyph, int verticalAlignment);

}  // namespace kf
