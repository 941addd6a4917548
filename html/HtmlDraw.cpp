#include "html/HtmlDraw.h"

#include <algorithm>
#include <cmath>

#include "html/StyleTypes.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

TColor ScaleChannels(TColor color, double factor) {
    const uint32_t rgb = ColorToRGB(ThemedColor(color));
    auto channel = [&](int shift) {
        return std::min(255, static_cast<int>(std::nearbyint(((rgb >> shift) & 0xFF) * factor))) << shift;
    };
    return static_cast<TColor>(channel(0) | channel(8) | channel(16));
}

using TCorners = std::array<POINT, 4>;

// Bottom-left, top-left, top-right, bottom-right: side I joins corner I to I + 1.
TCorners Corners(const RECT& r) { return {{{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}}}; }

std::array<POINT, 4> SideQuad(int side, const TCorners& outer, const TCorners& inner) {
    const int next = (side + 1) % 4;
    return {outer[side], outer[next], inner[next], inner[side]};
}

RECT Clamped(RECT r) {
    r.bottom = std::min<LONG>(r.bottom, 5000);
    r.top = std::max<LONG>(r.top, -200);
    return r;
}

// Consecutive dashed or dotted sides that agree in style, colour and width
// are one stroked path with mitred corners.
class TDashedPath {
public:
    explicit TDashedPath(HDC dc) : dc_(dc) {}
    ~TDashedPath() { End(); }

    void Side(int side, const TCorners& middle, bool dotted, TColor color, int width) {
        if (!pen_) {
            LOGBRUSH brush{BS_SOLID, ColorToRGB(ThemedColor(color)), 0};
            const DWORD style = PS_GEOMETRIC | PS_JOIN_MITER |
                                (dotted ? PS_DOT | PS_ENDCAP_ROUND : PS_DASH | PS_ENDCAP_SQUARE);
            pen_.Reset(ExtCreatePen(style, std::max(width, 1), &brush, 0, nullptr));
            old_ = SelectObject(dc_, pen_.Get());
            BeginPath(dc_);
            MoveToEx(dc_, middle[side].x, middle[side].y, nullptr);
            first_ = side;
        }
        LineTo(dc_, middle[(side + 1) % 4].x, middle[(side + 1) % 4].y);
        last_ = side;
    }
    void End() {
        if (!pen_) return;
        if (last_ == 3 && first_ == 0) CloseFigure(dc_);
        EndPath(dc_);
        StrokePath(dc_);
        SelectObject(dc_, old_);
        pen_.Reset();
    }

private:
    HDC dc_;
    TGdiObject<HPEN> pen_;
    HGDIOBJ old_ = nullptr;
    int first_ = 0, last_ = 0;
};

RECT Middle(const RECT& o, const RECT& i) {
    return {(o.left + i.left) / 2, (o.top + i.top) / 2, (o.right + i.right) / 2, (o.bottom + i.bottom) / 2};
}

int Third(int width) { return width / 3 + (width % 3 == 2 ? 1 : 0); }

void FillRing(HDC dc, const RECT& outer, const RECT& inner, TColor color) {
    TGdiObject<HRGN> ring(CreateRectRgnIndirect(&outer));
    TGdiObject<HRGN> hole(CreateRectRgnIndirect(&inner));
    CombineRgn(ring.Get(), ring.Get(), hole.Get(), RGN_DIFF);
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(ThemedColor(color))));
    FillRgn(dc, ring.Get(), brush.Get());
}

}  // namespace

TColor ThemedColor(TColor color) { return static_cast<TColor>(ColorToRGB(color)); }
TColor DarkerColor(TColor color) { return ScaleChannels(color, 0.75); }
TColor LighterColor(TColor color) { return ScaleChannels(color, 1.15); }

// An opaque empty text: no brush, so that a metafile being recorded (a
// printed page) cannot confuse a new brush with a deleted one of the same
// handle, as Wine's recorder does.
void FillSolidRect(HDC dc, const RECT& rect, TColor color) {
    const COLORREF old = SetBkColor(dc, ColorToRGB(ThemedColor(color)));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// The brush is selected while it paints, for the same reason.
void FillQuad(HDC dc, const std::array<POINT, 4>& points, TColor color) {
    TGdiObject<HRGN> region(CreatePolygonRgn(points.data(), 4, ALTERNATE));
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(ThemedColor(color))));
    TSelectObject select(dc, brush.Get());
    PaintRgn(dc, region.Get());
}

void DrawBorder(HDC dc, RECT outer, RECT inner, const TBorderColors& colors, const TBorderStyles& styles,
                TColor background) {
    outer = Clamped(outer), inner = Clamped(inner);
    const std::array<int, 4> widths = {inner.left - outer.left, inner.top - outer.top, outer.right - inner.right,
                                       outer.bottom - inner.bottom};
    if (widths == std::array<int, 4>{}) return;
    auto inUse = [&](std::initializer_list<int> wanted) {
        return std::any_of(styles.begin(), styles.end(),
                           [&](int s) { return std::find(wanted.begin(), wanted.end(), s) != wanted.end(); });
    };
    const TCorners o = Corners(outer), in = Corners(inner), m = Corners(Middle(outer, inner));
    const RECT a = {outer.left + Third(widths[0]), outer.top + Third(widths[1]), outer.right - Third(widths[2]),
                    outer.bottom - Third(widths[3])};
    const RECT b = {inner.left - Third(widths[0]), inner.top - Third(widths[1]), inner.right + Third(widths[2]),
                    inner.bottom + Third(widths[3])};
    if (background != clNone && inUse({bdsDashed, bdsDotted, bdsDouble})) FillRing(dc, outer, inner, background);
    TDashedPath path(dc);
    for (int side = 0; side < 4; ++side) {
        const TColor c = colors[side], dark = DarkerColor(c), light = LighterColor(c);
        const bool leftTop = side < 2;
        switch (styles[side]) {
        case bdsSolid: FillQuad(dc, SideQuad(side, o, in), c); break;
        case bdsInset: FillQuad(dc, SideQuad(side, o, in), leftTop ? dark : light); break;
        case bdsOutset: FillQuad(dc, SideQuad(side, o, in), leftTop ? light : dark); break;
        case bdsGroove:
        case bdsRidge: {
            const bool darkOutside = (styles[side] == bdsGroove) == leftTop;
            FillQuad(dc, SideQuad(side, o, m), darkOutside ? dark : light);
            FillQuad(dc, SideQuad(side, m, in), darkOutside ? light : dark);
            break;
        }
        case bdsDouble:
            FillQuad(dc, SideQuad(side, o, Corners(a)), c);
            FillQuad(dc, SideQuad(side, Corners(b), in), c);
            break;
        case bdsDashed:
        case bdsDotted: {
            path.Side(side, m, styles[side] == bdsDotted, c, widths[side]);
            const int next = side + 1;
            if (next == 4 || styles[next] != styles[side] || colors[next] != c || widths[next] != widths[side])
                path.End();
            break;
        }
        default: break;
        }
    }
}

void DrawControlFrame(HDC dc, RECT rect, bool raised, bool monochrome, bool disabled, TColor color) {
    const bool mono = monochrome && GetDeviceCaps(dc, BITSPIXEL) == 1 && GetDeviceCaps(dc, PLANES) == 1;
    --rect.right, --rect.bottom;
    FillSolidRect(dc, rect, disabled && !mono ? clBtnFace : color);
    const COLORREF shadow = ColorToRGB(SystemColor(COLOR_BTNSHADOW)), grey = 0xC0C0C0;
    const COLORREF first = mono ? 0 : raised ? grey : shadow, second = mono ? 0 : raised ? shadow : grey;
    const int width = mono ? 1 : 2;
    TGdiObject<HPEN> pen1(CreatePen(PS_INSIDEFRAME, width, first)), pen2(CreatePen(PS_INSIDEFRAME, width, second));
    HGDIOBJ old = SelectObject(dc, pen1.Get());
    MoveToEx(dc, rect.left, rect.bottom, nullptr);
    LineTo(dc, rect.left, rect.top);
    LineTo(dc, rect.right, rect.top);
    SelectObject(dc, pen2.Get());
    LineTo(dc, rect.right, rect.bottom);
    LineTo(dc, rect.left, rect.bottom);
    SelectObject(dc, old);
}

void DrawFocusFrame(HDC dc, const RECT& rect) {
    TGdiObject<HPEN> pen(CreatePen(PS_DOT, 1, 0));
    TSelectObject selectPen(dc, pen.Get());
    TSelectObject selectBrush(dc, GetStockObject(NULL_BRUSH));
    const int oldMode = SetBkMode(dc, OPAQUE);
    const COLORREF oldBack = SetBkColor(dc, 0xFFFFFF);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
}

RECT ScaleRect(const RECT& rect, double xScale, double yScale) {
    auto scaled = [](LONG v, double s) { return static_cast<LONG>(std::nearbyint(v * s)); };
    return {scaled(rect.left, xScale), scaled(rect.top, yScale), scaled(rect.right, xScale),
            scaled(rect.bottom, yScale)};
}

namespace {

void ExtentRatios(HDC dc, double& x, double& y) {
    SIZE viewport{}, window{};
    GetViewportExtEx(dc, &viewport);
    GetWindowExtEx(dc, &window);
    x = window.cx ? static_cast<double>(viewport.cx) / window.cx : 1;
    y = window.cy ? static_cast<double>(viewport.cy) / window.cy : 1;
}

}  // namespace

RECT DeviceRect(HDC dc, const RECT& rect, bool scale) {
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    RECT r = rect;
    OffsetRect(&r, -origin.x, -origin.y);
    if (!scale) return r;
    double x = 1, y = 1;
    ExtentRatios(dc, x, y);
    return ScaleRect(r, x, y);
}

TClipToRect::TClipToRect(HDC dc, std::span<const RECT> rects, bool scale) : dc_(dc) {
    old_ = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc, old_) != 1) {
        DeleteObject(old_);
        old_ = nullptr;
    }
    TGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    for (const RECT& rect : rects) {
        const RECT r = DeviceRect(dc, rect, scale);
        TGdiObject<HRGN> part(CreateRectRgnIndirect(&r));
        CombineRgn(region.Get(), region.Get(), part.Get(), RGN_OR);
    }
    if (old_) CombineRgn(region.Get(), region.Get(), old_, RGN_AND);
    SelectClipRgn(dc, region.Get());
}

TClipToRect::~TClipToRect() {
    SelectClipRgn(dc_, old_);
    if (old_) DeleteObject(old_);
}

std::unique_ptr<TBitmap> EnlargeTile(const TBitmap& image, int width, int height) {
    if (image.Empty()) return nullptr;
    const int w = image.Width() == 1 ? std::clamp(width, 1, 100) : image.Width();
    const int h = image.Height() == 1 ? std::clamp(height, 1, 100) : image.Height();
    auto tile = std::make_unique<TBitmap>(w, h);
    image.Draw(tile->Canvas(), {0, 0, w, h});
    return tile;
}

}  // namespace kf
