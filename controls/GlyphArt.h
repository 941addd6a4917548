#pragma once
// The Qz check box's and radio button's own 13 x 13 glyphs, drawn pixel by
// pixel for hot tracking (when no theme draws them): a framed box with a
// check mark or a grey square, and an anti-aliased circle with its dot.
#include "ui/Canvas.h"

namespace kf {

inline constexpr int QzGlyphSize = 13;

enum class TQzGlyphState { Normal, Hot, Pressed, Disabled };
enum class TQzHotTrackStyle { htsInterior, htsFrame };
enum class TQzHotTrackColorType { htctComplement, htctActual };

// What the glyph is drawn with; the colours are resolved by QzGlyphColors.
struct TQzGlyphLook {
    TQzGlyphState State = TQzGlyphState::Normal;
    TQzHotTrackStyle HotStyle = TQzHotTrackStyle::htsInterior;
    TColor Fill = clWhite, Frame = clBlack, Mark = clBlack;
    TColor Track = clBlack, Light = clWhite;
    // The background of the radio circle's corners: the key colour of a
    // transparent control, else its colour.
    TColor Background = clWhite;
    bool Transparent = false;
    TColor KeyColor = 0x008080;
    bool FullColor = true;
};

// The properties of the control that the colours come from.
struct TQzGlyphColors {
    TColor HotTrackColor, FocusColor, FillColor, DisabledColor, ReadOnlyColor, FrameColor, HighlightColor;
    TQzHotTrackColorType ColorType;
    TQzHotTrackStyle HotStyle;
    bool Focused, ReadOnly, ReadOnlyColorOnFocus;
};
void QzGlyphColors(const TQzGlyphColors& from, TQzGlyphLook& look);

enum class TQzCheckMark { None, Checked, Grayed };
// Draws at (Left, Top) of the canvas.
void DrawQzCheckArt(TCanvas& canvas, int left, int top, const TQzGlyphLook& look, TQzCheckMark mark);
void DrawQzRadioArt(TCanvas& canvas, int left, int top, const TQzGlyphLook& look, bool checked);
// Smooths a transparent radio circle against what lies under it now: its
// outer anti-aliasing pixels blended with Frame over the pixels there.
void DrawQzRadioEdge(TCanvas& canvas, int left, int top, TColor frame);

}  // namespace kf
