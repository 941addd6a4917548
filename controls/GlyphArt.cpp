#include "controls/GlyphArt.h"

#include "controls/ControlPainting.h"

namespace kf {

namespace {

constexpr TColor ButtonShadow = SystemColor(COLOR_BTNSHADOW);

// Rows 3 to 9 of the check mark: M mark, O frame, F interior.
constexpr const char* CheckMarkRows[] = {
    "OFFFFFFFFMFFO", "OFFFFFFFMMFFO", "OFFMFFFMMMFFO", "OFFMMFMMMFFFO",
    "OFFMMMMMFFFFO", "OFFFMMMFFFFFO", "OFFFFMFFFFFFO",
};

// The upper half of the circle (rows 0 to 6; row 12 - r repeats row r).
// B background, e and E the outer anti-aliasing, L lighter frame, H frame,
// a/b/c/f the frame blended at 128/80/40/150 over what is there, F what is
// there (fill or gradient), D and d the dot, S silver.
using TRadioRows = const char* [7];
constexpr TRadioRows RadioInterior = {
    "BBBeELHLEeBBB", "BBEHabcbaHEBB", "BELbFFFFFbLEB", "eHbFFFFFFFbHe",
    "EaFFFdDdFFFaE", "LbFFdDDDdFFbL", "HcFFDDDDDFFcH",
};
constexpr TRadioRows RadioHotFrame = {
    "BBBeELHLEeBBB", "BBEHHLLLHHEBB", "BELfbFFFbfLEB", "eHfFFFFFFFfHe",
    "EHbFFdDdFFbHE", "LLFFdDDDdFFLL", "HLFFDDDDDFFLH",
};
constexpr TRadioRows RadioPlain = {
    "BBBeELHLEeBBB", "BBEHHSFSHHEBB", "BELSFFFFFSLEB", "eHSFFFFFFFSHe",
    "EHFFFdDdFFFHE", "LSFFdDDDdFFSL", "HFFFDDDDDFFFH",
};

char RadioToken(const TRadioRows& rows, int x, int y) { return rows[y <= 6 ? y : 12 - y][x]; }

void Put(HDC dc, int x, int y, TColor color) { SetPixel(dc, x, y, ColorToRGB(color)); }
TColor At(HDC dc, int x, int y) { return static_cast<TColor>(GetPixel(dc, x, y)); }

bool IsHot(const TQzGlyphLook& look) { return look.State == TQzGlyphState::Hot; }

// Kind 1 gradient from Track (bottom right) to Light (top left) over the
// glyph but its central cross.
void PaintRadioGradient(TCanvas& canvas, int left, int top, const TQzGlyphLook& look) {
    HDC dc = canvas.Handle();
    int saved = SaveDC(dc);
    ExcludeClipRect(dc, left + 4, top + 4, left + 9, top + 9);
    ExcludeClipRect(dc, left + 5, top + 3, left + 8, top + 10);
    ExcludeClipRect(dc, left + 3, top + 5, left + 10, top + 8);
    PaintGradient(canvas, {left, top, left + QzGlyphSize, top + QzGlyphSize}, 1, 1, look.Track, look.Light);
    RestoreDC(dc, saved);
}

}  // namespace

void QzGlyphColors(const TQzGlyphColors& from, TQzGlyphLook& look) {
    if (from.ColorType == TQzHotTrackColorType::htctActual) {
        look.Track = from.HotTrackColor;
        look.Light = BlendColors(clWhite, from.HotTrackColor, 190);
    } else {
        look.Light = ComplementaryColor(from.HotTrackColor, 180);
        look.Track = DarkerColor(look.Light, 30);
    }
    look.HotStyle = from.HotStyle;
    switch (look.State) {
    case TQzGlyphState::Pressed: look.Fill = DarkerColor(from.FocusColor, 20); break;
    case TQzGlyphState::Disabled: look.Fill = from.DisabledColor; break;
    default:
        if (from.Focused)
            look.Fill = from.ReadOnly && from.ReadOnlyColorOnFocus ? from.ReadOnlyColor : from.FocusColor;
        else look.Fill = from.ReadOnly ? from.ReadOnlyColor : from.FillColor;
    }
    look.Mark = look.State == TQzGlyphState::Disabled ? ButtonShadow : from.HighlightColor;
    bool frameHot = IsHot(look) && from.HotStyle == TQzHotTrackStyle::htsFrame;
    look.Frame = frameHot ? look.Track : from.FrameColor;
}

void DrawQzCheckArt(TCanvas& canvas, int left, int top, const TQzGlyphLook& look, TQzCheckMark mark) {
    RECT glyph{left, top, left + QzGlyphSize, top + QzGlyphSize};
    RECT interior = DrawSolidFrame(canvas, glyph, look.Frame);
    canvas.Brush().Style = TBrushStyle::Solid;
    canvas.Brush().Color = look.Fill;
    canvas.FillRect(interior);
    HDC dc = canvas.Handle();
    if (mark == TQzCheckMark::Checked)
        for (int row = 0; row < 7; ++row)
            for (int x = 0; x < QzGlyphSize; ++x)
                if (CheckMarkRows[row][x] == 'M') Put(dc, left + x, top + 3 + row, look.Mark);
    if (mark == TQzCheckMark::Grayed) {
        canvas.Brush().Color = look.Mark;
        canvas.FillRect({interior.left + 2, interior.top + 2, interior.right - 2, interior.bottom - 2});
    }
    if (!IsHot(look)) return;
    if (look.HotStyle == TQzHotTrackStyle::htsInterior) DrawGradientFrame(canvas, interior, 1, look.Track, look.Light);
    else DrawSolidFrame(canvas, interior, look.Track);
}

void DrawQzRadioArt(TCanvas& canvas, int left, int top, const TQzGlyphLook& look, bool checked) {
    canvas.Brush().Style = TBrushStyle::Solid;
    canvas.Brush().Color = look.Fill;
    canvas.FillRect({left, top, left + QzGlyphSize, top + QzGlyphSize});
    bool hot = IsHot(look) && look.FullColor;
    bool hotFrame = hot && look.HotStyle == TQzHotTrackStyle::htsFrame;
    if (hot && !hotFrame) PaintRadioGradient(canvas, left, top, look);
    const TRadioRows& rows = !look.FullColor ? RadioPlain : hotFrame ? RadioHotFrame : RadioInterior;
    HDC dc = canvas.Handle();
    TColor h = look.Frame, bg = look.Background;
    TColor light = look.FullColor ? LighterColor(h, 10) : h;
    TColor outer = look.Transparent ? look.KeyColor : look.FullColor ? BlendColors(h, bg, 128) : h;
    TColor faint = look.Transparent ? look.KeyColor : look.FullColor ? BlendColors(h, bg, 40) : bg;
    TColor dotEdge = look.FullColor ? BlendColors(look.Mark, At(dc, left + 4, top + 4), 153) : look.Mark;
    for (int y = 0; y < QzGlyphSize; ++y)
        for (int x = 0; x < QzGlyphSize; ++x) {
            int px = left + x, py = top + y;
            switch (RadioToken(rows, x, y)) {
            case 'B': Put(dc, px, py, bg); break;
            case 'e': Put(dc, px, py, faint); break;
            case 'E': Put(dc, px, py, outer); break;
            case 'L': Put(dc, px, py, light); break;
            case 'H': Put(dc, px, py, h); break;
            case 'S': Put(dc, px, py, clSilver); break;
            case 'a': Put(dc, px, py, BlendColors(h, At(dc, px, py), 128)); break;
            case 'b': Put(dc, px, py, BlendColors(h, At(dc, px, py), 80)); break;
            case 'c': Put(dc, px, py, BlendColors(h, At(dc, px, py), 40)); break;
            case 'f': Put(dc, px, py, BlendColors(h, At(dc, px, py), 150)); break;
            case 'D':
                if (checked) Put(dc, px, py, look.Mark);
                break;
            case 'd':
                if (checked) Put(dc, px, py, dotEdge);
                break;
            default: break;  // F keeps what is there
            }
        }
}

void DrawQzRadioEdge(TCanvas& canvas, int left, int top, TColor frame) {
    HDC dc = canvas.Handle();
    for (int y = 0; y < QzGlyphSize; ++y)
        for (int x = 0; x < QzGlyphSize; ++x) {
            char token = RadioToken(RadioInterior, x, y);
            if (token != 'E' && token != 'e') continue;
            int px = left + x, py = top + y;
            Put(dc, px, py, BlendColors(frame, At(dc, px, py), token == 'E' ? 128 : 40));
        }
}

}  // namespace kf
