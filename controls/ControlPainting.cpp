#include "controls/ControlPainting.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Rounding.h"
#include "ui/Control.h"
#include "ui/GdiObject.h"
#include "ui/WinControl.h"

namespace kf {

namespace {

struct TRgb {
    int R, G, B;
};

TRgb Channels(TColor color) {
    uint32_t rgb = ColorToRGB(color);
    return {static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF)};
}

TColor FromChannels(int r, int g, int b) {
    auto clamp = [](int c) { return std::clamp(c, 0, 255); };
    return static_cast<TColor>(RGB(clamp(r), clamp(g), clamp(b)));
}

TColor WithLightness(TColor color, int lightness) {
    THsl hsl = ColorToHsl(color);
    return HslToColor(hsl.H, hsl.S, lightness);
}

// The pixels of Source's part scaled to Dest's size, and a mask whose white
// pixels are those of KeyColor; the key pixels of the copy turn black.
struct TKeyedCopy {
    TBitmap Work, Mask;
    TKeyedCopy(const TBitmap& bitmap, const RECT& dest, TColor keyColor, const RECT& source)
        : Work(dest.right - dest.left, dest.bottom - dest.top), Mask(Work.Width(), Work.Height()) {
        SetStretchBltMode(Work.Canvas().Handle(), COLORONCOLOR);
        // The bitmap draws through its own context (it is selected there).
        HDC from = const_cast<TBitmap&>(bitmap).Canvas().Handle();
        StretchBlt(Work.Canvas().Handle(), 0, 0, Work.Width(), Work.Height(), from, source.left, source.top,
                   source.right - source.left, source.bottom - source.top, SRCCOPY);
        GdiFlush();
        uint32_t key = ColorToRGB(keyColor);
        key = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);  // as the DIB holds it
        for (int y = 0; y < Work.Height(); ++y) {
            uint32_t* row = Work.ScanLine(y);
            uint32_t* mask = Mask.ScanLine(y);
            for (int x = 0; x < Work.Width(); ++x) {
                bool keyed = (row[x] & 0xFFFFFF) == key;
                mask[x] = keyed ? 0xFFFFFF : 0;
                if (keyed) row[x] = 0;
            }
        }
    }
};

}  // namespace

THsl ColorToHsl(TColor color) {
    TRgb c = Channels(color);
    double r = c.R / 255.0, g = c.G / 255.0, b = c.B / 255.0;
    double max = std::max({r, g, b}), min = std::min({r, g, b});
    double h = 0, s = 0, l = (max + min) / 2;
    if (max != min) {
        double d = max - min;
        s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
        if (r == max) h = (g - b) / d;
        else if (g != max) h = (r - g) / d + 4;
        else h = (b - r) / d + 2;
        h /= 6;
        if (h < 0) h += 1;
    }
    return {static_cast<uint8_t>(RoundEven(h * 240)), static_cast<uint8_t>(RoundEven(s * 240)),
            static_cast<uint8_t>(RoundEven(l * 240))};
}

TColor HslToColor(int h, int s, int l) {
    double lf = l / 240.0, sf = s / 240.0;
    double m2 = lf < 0.5 ? lf * (1 + sf) : lf + sf - lf * sf;
    if (m2 <= 0) return clBlack;
    double x = h / 239.0 * 6;  // the hue is read on 239 steps
    int t = static_cast<int>(x);
    double m1 = 2 * lf - m2, rise = (m2 - m1) * (x - t), up = m1 + rise, down = m2 - rise;
    double rgb[6][3] = {{m2, up, m1}, {down, m2, m1}, {m1, m2, up}, {m1, down, m2}, {up, m1, m2}, {m2, m1, down}};
    const double* v = rgb[t >= 0 && t <= 5 ? t : 0];
    auto channel = [](double c) { return RoundEven(std::min(c, 1.0) * 255); };
    return FromChannels(channel(v[0]), channel(v[1]), channel(v[2]));
}

int ColorHue(TColor color) { return ColorToHsl(color).H; }

TColor DarkerColor(TColor color, int amount) { return WithLightness(color, std::max(ColorToHsl(color).L - amount, 0)); }

TColor LighterColor(TColor color, int amount) {
    return WithLightness(color, std::min(ColorToHsl(color).L + amount, 255));
}

TColor BlendColors(TColor color1, TColor color2, int weight) {
    TRgb a = Channels(color1), b = Channels(color2);
    float w = weight / 255.0f;
    auto mix = [w](int x, int y) { return RoundEven(x * w + y * (1 - w)); };
    return FromChannels(mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B));
}

bool ColorsAreSimilar(TColor color1, TColor color2) {
    THsl a = ColorToHsl(color1), b = ColorToHsl(color2);
    return std::abs(a.H - b.H) < 20 && std::abs(a.L - b.L) < 60;
}

TColor ComplementaryColor(TColor color, int lightness) {
    int h = ColorHue(color);
    return HslToColor(h < 120 ? h + 120 : h - 120, 240, lightness);
}

bool IsFullColorDisplay() {
    static const bool full = [] {
        TScreenDC screen;
        return GetDeviceCaps(screen.Get(), NUMCOLORS) == -1;
    }();
    return full;
}

RECT DrawSolidFrame(TCanvas& canvas, const RECT& r, TColor color) {
    canvas.Pen().Color = color;
    canvas.Pen().Style = TPenStyle::Solid;
    canvas.Pen().Width = 1;
    canvas.MoveTo(r.left, r.top), canvas.LineTo(r.left, r.bottom);
    canvas.MoveTo(r.left, r.top), canvas.LineTo(r.right, r.top);
    canvas.MoveTo(r.right - 1, r.top), canvas.LineTo(r.right - 1, r.bottom);
    canvas.MoveTo(r.left, r.bottom - 1), canvas.LineTo(r.right, r.bottom - 1);
    return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

RECT DrawDottedFrame(TCanvas& canvas, const RECT& r, TColor color) {
    COLORREF dot = color == clNone ? 0 : ColorToRGB(color);
    HDC dc = canvas.Handle();
    for (int y = r.top + 1; y < r.bottom; y += 2) SetPixel(dc, r.left, y, dot), SetPixel(dc, r.right - 1, y, dot);
    for (int x = r.left + 1; x < r.right; x += 2) SetPixel(dc, x, r.top, dot), SetPixel(dc, x, r.bottom - 1, dot);
    return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

void DrawGradientFrame(TCanvas& canvas, const RECT& r, int kind, TColor color1, TColor color2) {
    if (!IsFullColorDisplay()) return;
    HDC dc = canvas.Handle();
    int saved = SaveDC(dc);
    ExcludeClipRect(dc, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    PaintGradient(canvas, r, kind, 1, color1, color2);
    RestoreDC(dc, saved);
}

void PaintGradient(TCanvas& canvas, const RECT& r, int /*kind*/, int /*steps*/, TColor color1, TColor color2) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    TBitmap band(w, h);
    TRgb from = Channels(color2), to = Channels(color1);  // top-left to bottom-right
    int count = static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h)) + 1;
    auto step = [count](int a, int b) { return count > 1 ? ((b - a) << 16) / (count - 1) : 0; };
    int dr = step(from.R, to.R), dg = step(from.G, to.G), db = step(from.B, to.B);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = band.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Lines of equal colour run parallel to the top-right to bottom-left diagonal.
            double along = (w > 1 ? x / (w - 1.0) : 0) + (h > 1 ? y / (h - 1.0) : 0);
            int i = static_cast<int>(along / 2 * (count - 1) + 0.5);
            int red = ((from.R << 16) + i * dr) >> 16, green = ((from.G << 16) + i * dg) >> 16,
                blue = ((from.B << 16) + i * db) >> 16;
            row[x] = static_cast<uint32_t>(red << 16 | green << 8 | blue);
        }
    }
    BitBlt(canvas.Handle(), r.left, r.top, w, h, band.Canvas().Handle(), 0, 0, SRCCOPY);
}

void CopyTransparent(TCanvas& canvas, const TBitmap& bitmap, const RECT& dest, TColor keyColor, const RECT& source) {
    if (dest.right <= dest.left || dest.bottom <= dest.top || bitmap.Empty()) return;
    TKeyedCopy copy(bitmap, dest, keyColor, source);
    int w = copy.Work.Width(), h = copy.Work.Height();
    BitBlt(canvas.Handle(), dest.left, dest.top, w, h, copy.Mask.Canvas().Handle(), 0, 0, SRCAND);
    BitBlt(canvas.Handle(), dest.left, dest.top, w, h, copy.Work.Canvas().Handle(), 0, 0, SRCPAINT);
}

void StretchTransparent(TCanvas& canvas, const TBitmap& bitmap, const RECT& dest, TColor keyColor,
                        const RECT& source) {
    if (dest.right <= dest.left || dest.bottom <= dest.top || bitmap.Empty()) return;
    TKeyedCopy copy(bitmap, dest, keyColor, source);
    // The key pixels are black in the copy now.
    TransparentBlt(canvas.Handle(), dest.left, dest.top, copy.Work.Width(), copy.Work.Height(),
                   copy.Work.Canvas().Handle(), 0, 0, copy.Work.Width(), copy.Work.Height(), 0);
}

void TileTransparent(TCanvas& canvas, const TBitmap& bitmap, const RECT& r, TColor keyColor) {
    int bw = bitmap.Width(), bh = bitmap.Height();
    if (bw <= 0 || bh <= 0) return;
    for (int y = r.top; y < r.bottom; y += bh)
        for (int x = r.left; x < r.right; x += bw) {
            int w = std::min(bw, static_cast<int>(r.right) - x), h = std::min(bh, static_cast<int>(r.bottom) - y);
            CopyTransparent(canvas, bitmap, {x, y, x + w, y + h}, keyColor, {0, 0, w, h});
        }
}

void StretchCopyTransparent(TCanvas& canvas, const TBitmap& bitmap, const RECT& r, TColor keyColor) {
    CopyTransparent(canvas, bitmap, r, keyColor, {0, 0, bitmap.Width(), bitmap.Height()});
}

void DrawParentImage(TControl& control, HDC dc, bool /*invalidateParent*/) {
    // Every parent here is a window of the class layer, which repaints
    // itself; nothing needs invalidating.
    TWinControl* parent = control.Parent();
    if (!parent || !parent->HandleAllocated()) return;
    int saved = SaveDC(dc);
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    SetViewportOrgEx(dc, origin.x - control.Left(), origin.y - control.Top(), nullptr);
    RECT client = parent->ClientRect();
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    auto given = reinterpret_cast<WPARAM>(dc);
    parent->Perform(WM_ERASEBKGND, given, static_cast<LPARAM>(given));
    parent->Perform(WM_PRINTCLIENT, given, PRF_CLIENT);
    RestoreDC(dc, saved);
}

int DrawTextOnCanvas(TCanvas& canvas, const std::wstring& text, RECT& rect, UINT format) {
    return canvas.DrawText(text, rect, format);
}

std::wstring StripAccelerators(const std::wstring& text) {
    std::wstring result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            if (text[i + 1] == L'&') result += L'&', ++i;
            continue;
        }
        result += text[i];
    }
    return result;
}

}  // namespace kf
