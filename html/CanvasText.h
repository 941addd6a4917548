#pragma once
// Page text the viewer draws outside its text sections (an image's or a
// panel's alternative text, a printed form control's text) on a canvas, in
// the canvas's font and colour, as the sections draw theirs: each run in
// the face that has its letters, right-to-left text shaped and drawn by
// its glyphs (ThtGdiDevice::DrawRuns). GDI's own text drawing shapes
// right-to-left text itself, which ends the program under Wine in some
// faces (see ShapedText.cpp).
#include <windows.h>

#include <string_view>

namespace kf {

class TCanvas;

// Text from (X, Y), the top left of its line, clipped to Rect, on the
// canvas's brush unless the brush is clear.
void ClippedTextOut(TCanvas& canvas, const RECT& rect, int x, int y, std::wstring_view text);
// One line of Text centred in Rect both ways, clipped to it, transparent.
void CentredTextOut(TCanvas& canvas, const RECT& rect, std::wstring_view text);
// Text word-wrapped inside Rect from its top left, transparent: a line
// breaks at its line breaks and at the last space that lets it fit; a
// word wider than Rect stands alone on its line, cut at Rect's right.
void DrawWrappedText(TCanvas& canvas, const RECT& rect, std::wstring_view text);
// The width of Text's widest line and the height of its lines (an empty
// line after a last line break counts), unwrapped.
SIZE TextLinesSize(TCanvas& canvas, std::wstring_view text);

}  // namespace kf
