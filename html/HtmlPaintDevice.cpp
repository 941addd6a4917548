#include "html/HtmlPaintDevice.h"

#include <exception>
#include <optional>

#include "html/HtmlImageDraw.h"
#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

// A palette-relative colour stays so, for palette displays to match it.
COLORREF DrawRGB(TColor color) {
    const bool relative = color >= 0 && color != clNone && (color & 0x02000000);
    return ColorToRGB(ThemedColor(color)) | (relative ? 0x02000000 : 0);
}

}  // namespace

// A background fills the selected font's cell behind the text, whatever
// the faces of its runs.
void ThtGdiPaintDevice::PaintText(const ThtTextOut& text) {
    if (text.Text.empty()) return;
    // One drawing under the rectangles' region: drawn once per rectangle,
    // the text was shaped as far as each reaches, again for every one.
    std::optional<TClipToRect> clipped;
    if (!text.Clip.empty()) clipped.emplace(canvas_.Handle(), text.Clip, true);
    if (text.Background != clNone) {
        int width = TextWidth(text.Text);
        for (int extra : text.Extra) width += extra;
        const RECT cell{text.X, text.Y, text.X + width, text.Y + Metrics().Height};
        if (text.Clip.empty()) FillRect(cell, text.Background);
        for (const RECT& clip : text.Clip)
            if (RECT shown{}; IntersectRect(&shown, &cell, &clip)) FillRect(shown, text.Background);
    }
    layout_.DrawRuns(text.X, text.Y, text.Text, DrawRGB(text.Color), nullptr, text.Extra);
}

void ThtGdiPaintDevice::FillRect(const RECT& rect, TColor color) {
    TGdiObject<HBRUSH> brush(CreateSolidBrush(DrawRGB(color)));
    ::FillRect(canvas_.Handle(), &rect, brush.Get());
}

void ThtGdiPaintDevice::FocusRect(const RECT& rect) {
    HDC dc = canvas_.Handle();
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF oldColor = SetTextColor(dc, RGB(0, 0, 0));
    DrawFocusRect(dc, &rect);
    SetTextColor(dc, oldColor);
    SetBkColor(dc, oldBack);
}

void ThtGdiPaintDevice::Border(const RECT& outer, const RECT& inner, const TBorderColors& colors,
                               const TBorderStyles& styles, TColor background) {
    DrawBorder(canvas_.Handle(), outer, inner, colors, styles, background);
}

// A picture that fails to draw leaves its tiles out; the page still paints.
void ThtGdiPaintDevice::TileImage(const ThtTiles& tiles) {
    if (!tiles.Picture) return;
    HDC dc = canvas_.Handle();
    TClipToRect clip(dc, tiles.Clip, true);
    try {
        TileGraphic(dc, *tiles.Picture, tiles.Mask, tiles.X, tiles.Y, tiles.XEnd, tiles.YEnd);
    } catch (const std::exception&) {
    }
}

int ThtGdiPaintDevice::ColorCount() {
    HDC dc = canvas_.Handle();
    const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    return bits >= 24 ? 1 << 24 : 1 << bits;
}

}  // namespace kf
