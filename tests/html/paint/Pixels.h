#pragma once
// Bitmaps to paint on and probe in painting tests.
#include <algorithm>
#include <memory>

#include "html/HtmlDraw.h"
#include "ui/Bitmap.h"

namespace kf::test {

// The colour of a pixel as TColor (0x00BBGGRR).
inline TColor PixelAt(const TBitmap& bitmap, int x, int y) {
    GdiFlush();
    const uint32_t p = bitmap.ScanLine(y)[x];
    return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
}

// A pixel as the bitmap holds it, 0xRRGGBB.
inline uint32_t PixelRgb(const TBitmap& bitmap, int x, int y) {
    GdiFlush();
    return bitmap.ScanLine(y)[x] & 0xFFFFFF;
}

// How many pixels of the bitmap have the colour.
inline int CountPixels(const TBitmap& bitmap, TColor color) {
    int count = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) count += PixelAt(bitmap, x, y) == color;
    return count;
}

// How many pixels inside Rect differ between the two bitmaps.
inline int DifferingPixels(const TBitmap& one, const TBitmap& other, const RECT& rect) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) count += PixelAt(one, x, y) != PixelAt(other, x, y);
    return count;
}

// The same over the whole bitmaps; bitmaps of two sizes differ everywhere.
inline int DifferingPixels(const TBitmap& one, const TBitmap& other) {
    if (one.Width() != other.Width() || one.Height() != other.Height())
        return std::max(one.Width() * one.Height(), other.Width() * other.Height());
    return DifferingPixels(one, other, {0, 0, one.Width(), one.Height()});
}

// The smallest rectangle that holds every pixel of the colour; all 0 when
// there is none.
inline RECT ColourExtent(const TBitmap& bitmap, TColor color) {
    RECT extent{bitmap.Width(), bitmap.Height(), 0, 0};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (PixelAt(bitmap, x, y) == color)
                extent = {std::min<LONG>(extent.left, x), std::min<LONG>(extent.top, y),
                          std::max<LONG>(extent.right, x + 1), std::max<LONG>(extent.bottom, y + 1)};
    return extent.right > 0 ? extent : RECT{};
}

// What Window paints now, taken from its own painting into a bitmap
// (WM_PRINTCLIENT) rather than from the screen, which another window may
// cover while the test program is not in front.
inline std::unique_ptr<TBitmap> PictureOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    auto picture = std::make_unique<TBitmap>(client.right, client.bottom);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture->Canvas().Handle()), PRF_CLIENT);
    GdiFlush();
    return picture;
}

// A bitmap of one colour.
inline std::unique_ptr<TBitmap> Filled(int width, int height, TColor color) {
    auto bitmap = std::make_unique<TBitmap>(width, height);
    FillSolidRect(bitmap->Canvas().Handle(), {0, 0, width, height}, color);
    GdiFlush();
    return bitmap;
}

}  // namespace kf::test
