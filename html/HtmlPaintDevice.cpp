#include "html/HtmlPaintDevice.h"

#include <exception>
#include <vector>

#include "html/FontFallback.h"
#include "html/HtmlImageDraw.h"
#include "html/ShapedText.h"
#include "html/VisualOrder.h"
#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

// A palette-relative colour stays so, for palette displays to match it.
COLORREF DrawRGB(TColor color) {
    const bool relative = color >= 0 && color != clNone && (color & 0x02000000);
    return ColorToRGB(ThemedColor(color)) | (relative ? 0x02000000 : 0);
}

// Advances of the characters of a run with the extra pixels after each.
std::vector<int> Advances(HDC dc, std::wstring_view text, const int* extra) {
    const int n = static_cast<int>(text.size());
    std::vector<int> ends(n), dx(n);
    SIZE size{};
    if (!ShapedExtents(dc, text, ends.data()) &&
        !GetTextExtentExPointW(dc, text.data(), n, 0, nullptr, ends.data(), &size))
        return {};
    for (int i = 0; i < n; ++i) dx[i] = ends[i] - (i ? ends[i - 1] : 0) + extra[i];
    return dx;
}

}  // namespace

void ThtGdiPaintDevice::PaintText(const ThtTextOut& text) {
    if (text.Text.empty()) return;
    HDC dc = canvas_.Handle();
    const bool opaque = text.Background != clNone;
    const int oldMode = SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
    const COLORREF oldBack = SetBkColor(dc, opaque ? DrawRGB(text.Background) : GetBkColor(dc));
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    const COLORREF oldColor = SetTextColor(dc, DrawRGB(text.Color));
    // Each run in the face that has its glyphs, the next one beside it in
    // the order the runs stand on the line.
    const bool spread = text.Extra.size() == text.Text.size();
    int x = text.X;
    for (const TVisualRun& run : VisualRuns(text.Text, FallbackRuns(dc, text.Text))) {
        TSelectObject font(dc, run.Font);
        const std::wstring_view part = std::wstring_view(text.Text).substr(run.Start, run.Length);
        const std::vector<int> dx = spread ? Advances(dc, part, text.Extra.data() + run.Start) : std::vector<int>{};
        const UINT options = (text.Clip ? ETO_CLIPPED : 0) | (run.RightToLeft ? ETO_RTLREADING : 0);
        ExtTextOutW(dc, x, text.Y, options, text.Clip, part.data(), static_cast<UINT>(part.size()),
                    dx.empty() ? nullptr : dx.data());
        x += DrawnWidth(dc, part);
        for (size_t i = 0; spread && i < part.size(); ++i) x += text.Extra[run.Start + i];
    }
    SetTextColor(dc, oldColor);
    SetTextAlign(dc, oldAlign);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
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
