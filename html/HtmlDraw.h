#pragma once
// Drawing operations the viewer's painters share, on screen and printer
// contexts alike: CSS borders, the frame of a form control printed as a
// picture, solid fills, clipping to a rectangle in device units, and the
// widened tiles of background images.
#include <windows.h>

#include <array>
#include <memory>
#include <span>

#include "ui/Colors.h"

namespace kf {

class TBitmap;

// A colour resolved for drawing: system colour references become RGB.
TColor ThemedColor(TColor color);
// Shades of border sides: each channel times 0.75, or times 1.15 capped at 255.
TColor DarkerColor(TColor color);
TColor LighterColor(TColor color);

// Left, top, right, bottom.
using TBorderColors = std::array<TColor, 4>;
using TBorderStyles = std::array<int, 4>;  // TBorderLineStyle codes; above 8 draws nothing

void FillSolidRect(HDC dc, const RECT& rect, TColor color);
void FillQuad(HDC dc, const std::array<POINT, 4>& points, TColor color);
// The border between the border edge Outer and the padding edge Inner.
// Background shows in the gaps of dashed, dotted and double sides (clNone:
// what is there).
void DrawBorder(HDC dc, RECT outer, RECT inner, const TBorderColors& colors, const TBorderStyles& styles,
                TColor background);
// A form control's sunken (or raised) frame, filled; black 1-pixel lines on
// a 1-bit device when Monochrome.
void DrawControlFrame(HDC dc, RECT rect, bool raised, bool monochrome, bool disabled, TColor color);

// A dotted black-and-white focus rectangle along the inside of Rect; unlike
// DrawFocusRect it does not undo itself when a part of a page is painted twice.
void DrawFocusFrame(HDC dc, const RECT& rect);

// Edges scaled and rounded half to even.
RECT ScaleRect(const RECT& rect, double xScale, double yScale);
// Rect in device units: less the window origin, scaled by the viewport to
// window extents when Scale (a printer's logical units differ).
RECT DeviceRect(HDC dc, const RECT& rect, bool scale);

// Narrows the clip region of a context to a rectangle and puts the old one
// back when it goes.
class TClipToRect {
public:
    TClipToRect(HDC dc, const RECT& rect, bool scale) : TClipToRect(dc, std::span(&rect, 1), scale) {}
    // Within the union of Rects.
    TClipToRect(HDC dc, std::span<const RECT> rects, bool scale);
    ~TClipToRect();
    TClipToRect(const TClipToRect&) = delete;
    TClipToRect& operator=(const TClipToRect&) = delete;

private:
    HDC dc_;
    HRGN old_ = nullptr;  // none: the context had no clip region
};

// A copy of Image widened (and heightened) to at most 100 pixels where the
// image is a 1-pixel strip, for tiling. Null for an image without pixels:
// the caller draws nothing for it.
std::unique_ptr<TBitmap> EnlargeTile(const TBitmap& image, int width, int height);

}  // namespace kf
