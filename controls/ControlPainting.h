#pragma once
// Drawing and colour routines shared by the Qz controls: a hue, saturation
// and lightness model on a 0..240 scale, frame and gradient painters,
// colour-keyed bitmap copies, painting a control's parent behind it, and
// two text helpers. Plain functions over canvases and GDI; none keeps state
// but the display-depth flag.
#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/Bitmap.h"
#include "ui/Canvas.h"

namespace kf {

class TControl;

struct THsl {
    uint8_t H, S, L;  // 0..240 each
    bool operator==(const THsl&) const = default;
};

THsl ColorToHsl(TColor color);
TColor HslToColor(int h, int s, int l);
int ColorHue(TColor color);
TColor DarkerColor(TColor color, int amount);
TColor LighterColor(TColor color, int amount);
// Weight 255 gives Color1, 0 gives Color2.
TColor BlendColors(TColor color1, TColor color2, int weight);
bool ColorsAreSimilar(TColor color1, TColor color2);
// The colour a third of the hue circle away, fully saturated, at Lightness.
TColor ComplementaryColor(TColor color, int lightness);

// The screen shows more than a fixed palette: computed once, at first use.
bool IsFullColorDisplay();

// Each gives Rect inset by 1.
RECT DrawSolidFrame(TCanvas& canvas, const RECT& rect, TColor color);
// Every second pixel of the edges, black for clNone.
RECT DrawDottedFrame(TCanvas& canvas, const RECT& rect, TColor color);
// A 2-pixel gradient ring inside Rect (full-colour displays only).
void DrawGradientFrame(TCanvas& canvas, const RECT& rect, int kind, TColor color1, TColor color2);
// Kind 1: Color1 at the bottom-right corner to Color2 at the top-left, in
// bands parallel to the other diagonal.
void PaintGradient(TCanvas& canvas, const RECT& rect, int kind, int steps, TColor color1, TColor color2);

// Colour-keyed copies: pixels of KeyColor (compared after scaling Source to
// the destination size) leave the destination as it was.
void CopyTransparent(TCanvas& canvas, const TBitmap& bitmap, const RECT& dest, TColor keyColor, const RECT& source);
void StretchTransparent(TCanvas& canvas, const TBitmap& bitmap, const RECT& dest, TColor keyColor,
                        const RECT& source);
void TileTransparent(TCanvas& canvas, const TBitmap& bitmap, const RECT& rect, TColor keyColor);
void StretchCopyTransparent(TCanvas& canvas, const TBitmap& bitmap, const RECT& rect, TColor keyColor);

// Paints what the control's parent shows under the control into Dc (whose
// origin is the control's top-left corner).
void DrawParentImage(TControl& control, HDC dc, bool invalidateParent);

// DrawTextW of the whole text; gives the text height.
int DrawTextOnCanvas(TCanvas& canvas, const std::wstring& text, RECT& rect, UINT format);
// The text without its accelerator marks ("&&" stays as one "&").
std::wstring StripAccelerators(const std::wstring& text);

}  // namespace kf
