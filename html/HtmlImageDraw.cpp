#include "html/HtmlImageDraw.h"

#include <algorithm>
#include <vector>

#include "html/GdiPlusBinding.h"
#include "html/HtmlDraw.h"
#include "html/HtmlGlobals.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

constexpr uint32_t kRgbMask = 0xFFFFFF;
constexpr size_t kRectsPerRegion = 2000;

bool NoPixels(const TBitmap& bitmap) { return bitmap.Width() <= 0 || bitmap.Height() <= 0 || !bitmap.Handle(); }

// Source rows [Top, Top + Height) stretched into Dest with Rop.
void StretchRows(HDC dc, const RECT& dest, const TBitmap& source, int top, int height, DWORD rop) {
    GdiFlush();
    BITMAPINFO info{};
    info.bmiHeader = DibHeader(source.Width(), height);
    StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0, source.Width(),
                  height, source.ScanLine(top), &info, DIB_RGB_COLORS, rop);
}

void Stretch(HDC dc, const RECT& dest, const TBitmap& source, DWORD rop) {
    StretchRows(dc, dest, source, 0, source.Height(), rop);
}

// Rows [Top, Top + Height) of Source; with Mask, each pixel combined with
// the mask's by Op.
template <typename Op>
std::unique_ptr<TBitmap> Rows(const TBitmap& source, int top, int height, const TBitmap* mask, Op op) {
    GdiFlush();
    auto band = std::make_unique<TBitmap>(source.Width(), height);
    for (int y = 0; y < height; ++y) {
        const uint32_t* from = source.ScanLine(top + y);
        const uint32_t* m = mask ? mask->ScanLine(top + y) : nullptr;
        uint32_t* to = band->ScanLine(y);
        for (int x = 0; x < source.Width(); ++x) to[x] = m ? op(from[x], m[x]) : from[x];
    }
    return band;
}

bool SameSize(const TBitmap& a, const TBitmap& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

// The image with its transparent pixels black, for ORing over a cleared hole.
std::unique_ptr<TBitmap> Cutout(const TBitmap& image, const TBitmap& mask) {
    return Rows(image, 0, image.Height(), &mask, [](uint32_t p, uint32_t m) { return p & ~m & kRgbMask; });
}

// Clears the opaque pixels with the mask, then ORs the cut-out image in.
void PutMasked(HDC dc, const RECT& dest, const TBitmap& cutout, const TBitmap& mask) {
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    const int oldMode = SetStretchBltMode(dc, BLACKONWHITE);
    Stretch(dc, dest, mask, SRCAND);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    Stretch(dc, dest, cutout, SRCPAINT);
    SetStretchBltMode(dc, oldMode);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

// A memory context answers with the format of the bitmap selected into it.
bool Monochrome(HDC dc) {
    TGdiObject<HBITMAP> probe(CreateCompatibleBitmap(dc, 1, 1));
    BITMAP info{};
    return !GetObjectW(probe.Get(), sizeof info, &info) || info.bmBitsPixel * info.bmPlanes <= 1;
}

class TRegionBuilder {
public:
    explicit TRegionBuilder(const XFORM* transform) : transform_(transform) {}
    void Add(LONG left, LONG top, LONG right) {
        rects_.push_back({left, top, right, top + 1});
        if (rects_.size() == kRectsPerRegion) Flush();
    }
    HRGN Finish() {
        Flush();
        return region_;
    }

private:
    void Flush() {
        if (rects_.empty()) return;
        std::vector<BYTE> data(sizeof(RGNDATAHEADER) + rects_.size() * sizeof(RECT));
        auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
        *header = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects_.size()), 0, {}};
        header->rcBound = rects_.front();
        for (const RECT& r : rects_) UnionRect(&header->rcBound, &header->rcBound, &r);
        std::copy(rects_.begin(), rects_.end(), reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER)));
        HRGN part = ExtCreateRegion(transform_, static_cast<DWORD>(data.size()),
                                    reinterpret_cast<const RGNDATA*>(data.data()));
        rects_.clear();
        if (!part) return;
        if (!region_) {
            region_ = part;
            return;
        }
        CombineRgn(region_, region_, part, RGN_OR);
        DeleteObject(part);
    }

    const XFORM* transform_;
    std::vector<RECT> rects_;
    HRGN region_ = nullptr;
};

// The transform from a band's pixels to the device pixels of Dest.
XFORM BandTransform(HDC dc, const RECT& dest, int bandWidth, int bandHeight) {
    const RECT device = DeviceRect(dc, dest, true);
    XFORM x{};
    x.eM11 = static_cast<FLOAT>(device.right - device.left) / static_cast<FLOAT>(bandWidth);
    x.eM22 = static_cast<FLOAT>(device.bottom - device.top) / static_cast<FLOAT>(bandHeight);
    x.eDx = static_cast<FLOAT>(device.left);
    x.eDy = static_cast<FLOAT>(device.top);
    return x;
}

// Draws with a graphics object on the context; GDI+ failures leave the
// picture out.
template <typename Fn>
void WithGraphics(HDC dc, Fn draw) {
    try {
        TGdipGraphics graphics(dc);
        draw(graphics);
    } catch (const EGDIPlus&) {
    }
}

}  // namespace

void DrawTransparentBitmap(HDC dc, const TBitmap& bitmap, const TBitmap& mask, int x, int y, int width,
                           int height) {
    if (NoPixels(bitmap) || !SameSize(bitmap, mask) || Monochrome(dc)) return;
    PutMasked(dc, {x, y, x + width, y + height}, *Cutout(bitmap, mask), mask);
}

HRGN BitmapToRegion(const TBitmap& bitmap, const XFORM* transform, TColor color) {
    if (NoPixels(bitmap)) return nullptr;
    GdiFlush();
    const uint32_t rgb = ColorToRGB(color);
    const uint32_t key = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);  // as the pixels hold it
    TRegionBuilder region(transform);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width();) {
            const int start = x;
            while (x < bitmap.Width() && (row[x] & kRgbMask) != key) ++x;
            if (x > start) region.Add(start, y, x);
            ++x;  // the pixel of Color ends the run
        }
    }
    return region.Finish();
}

void DrawBitmapDIB(HDC dc, int x, int y, int width, int height, const TBitmap& bitmap) {
    if (NoPixels(bitmap)) return;
    HPALETTE palette = ViewerPalette();
    HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
    if (palette) RealizePalette(dc);
    Stretch(dc, {x, y, x + width, y + height}, bitmap, SRCCOPY);
    if (palette) SelectPalette(dc, old, FALSE);
}

void DrawMaskedBitmapClipped(HDC dc, int x, int y, int width, int height, const TBitmap& image,
                             const TBitmap& mask, int sourceY, int sourceHeight) {
    if (NoPixels(image) || !SameSize(image, mask) || sourceY < 0 || sourceY >= image.Height()) return;
    sourceHeight = std::min(sourceHeight, image.Height() - sourceY);
    if (sourceHeight <= 0) return;
    // Transparent pixels of the band become white; the clip keeps them out.
    auto band = Rows(image, sourceY, sourceHeight, &mask, [](uint32_t p, uint32_t m) { return p | (m & kRgbMask); });
    auto maskBand = Rows(mask, sourceY, sourceHeight, nullptr, [](uint32_t p, uint32_t) { return p; });
    const RECT dest = {x, y, x + width, y + height};
    const XFORM transform = BandTransform(dc, dest, image.Width(), sourceHeight);
    TGdiObject<HRGN> region(BitmapToRegion(*maskBand, &transform, clWhite));
    if (!region) return;
    TGdiObject<HRGN> old(CreateRectRgn(0, 0, 0, 0));
    const bool hadClip = GetClipRgn(dc, old.Get()) == 1;
    if (hadClip) CombineRgn(region.Get(), region.Get(), old.Get(), RGN_AND);
    SelectClipRgn(dc, region.Get());
    DrawBitmapDIB(dc, x, y, width, height, *band);
    SelectClipRgn(dc, hadClip ? old.Get() : nullptr);
}

void TileBitmap(HDC dc, const TBitmap& image, const TBitmap* mask, int startX, int startY, int endX, int endY) {
    if (NoPixels(image) || (mask && !SameSize(image, *mask))) return;
    const int w = image.Width(), h = image.Height();
    const std::unique_ptr<TBitmap> cutout = mask ? Cutout(image, *mask) : nullptr;
    for (int y = startY; y < endY; y += h)
        for (int x = startX; x < endX; x += w) {
            const RECT dest = {x, y, x + w, y + h};
            if (mask) PutMasked(dc, dest, *cutout, *mask);
            else Stretch(dc, dest, image, SRCCOPY);
        }
}

void TileGraphic(HDC dc, const TGraphic& picture, const TBitmap* mask, int startX, int startY, int endX, int endY) {
    const int w = picture.Width(), h = picture.Height();
    if (w <= 0 || h <= 0) return;
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&picture)) {
        if (w > 1 && h > 1) return TileBitmap(dc, *bitmap, mask, startX, startY, endX, endY);
        const auto wide = EnlargeTile(*bitmap, endX - startX, endY - startY);
        const auto wideMask = mask ? EnlargeTile(*mask, endX - startX, endY - startY) : nullptr;
        if (wide) TileBitmap(dc, *wide, wideMask.get(), startX, startY, endX, endY);
        return;
    }
    // Other pictures draw themselves; a 1-pixel side is stretched over the
    // whole range at once.
    const int stepX = w == 1 ? std::max(1, endX - startX) : w, stepY = h == 1 ? std::max(1, endY - startY) : h;
    TCanvas canvas(dc);
    for (int y = startY; y < endY; y += stepY)
        for (int x = startX; x < endX; x += stepX) canvas.StretchDraw({x, y, x + stepX, y + stepY}, picture);
}

void DrawGdipImageAt(HDC dc, TGdipImage& image, int x, int y) {
    if (image.Width() <= 0 || image.Height() <= 0) return;
    WithGraphics(dc, [&](TGdipGraphics& g) { g.DrawImageAt(image, x, y); });
}

void DrawGdipImageRect(HDC dc, TGdipImage& image, int x, int y, int width, int height) {
    WithGraphics(dc, [&](TGdipGraphics& g) { g.DrawImage(image, x, y, width, height); });
}

void DrawGdipImagePart(HDC dc, TGdipImage& image, int x, int y, int srcX, int srcY, int srcWidth, int srcHeight) {
    WithGraphics(dc, [&](TGdipGraphics& g) { g.DrawImagePart(image, x, y, srcX, srcY, srcWidth, srcHeight); });
}

void DrawGdipImageScaled(HDC dc, TGdipImage& image, int x, int y, int width, int height, double sx, double sy) {
    WithGraphics(dc, [&](TGdipGraphics& g) {
        g.ScaleTransform(static_cast<float>(sx), static_cast<float>(sy));
        g.DrawImage(image, x, y, width, height);
    });
}

void DrawGdipImageScaledAt(HDC dc, TGdipImage& image, int x, int y, double sx, double sy) {
    WithGraphics(dc, [&](TGdipGraphics& g) {
        g.ScaleTransform(static_cast<float>(sx), static_cast<float>(sy));
        g.DrawImageAt(image, x, y);
    });
}

void DrawGdipImageOnColor(HDC dc, TGdipImage& image, int x, int y, int width, int height, TColor color) {
    if (image.Width() <= 0 || image.Height() <= 0) return;
    TBitmap back(image.Width(), image.Height());
    FillSolidRect(back.Canvas().Handle(), {0, 0, back.Width(), back.Height()}, color);
    {
        TGdipGraphics graphics(back.Canvas().Handle());
        graphics.DrawImageAt(image, 0, 0);
    }
    Stretch(dc, {x, y, x + width, y + height}, back, SRCCOPY);
}

std::unique_ptr<TBitmap> EnlargeTile(TGdipImage& image, int width, int height) {
    const std::unique_ptr<TBitmap> bitmap = image.GetBitmap();
    return EnlargeTile(*bitmap, width, height);
}

}  // namespace kf
