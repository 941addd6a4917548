#include "ui/Screenshot.h"

#include "ui/Bitmap.h"
#include "ui/GdiObject.h"
#include "ui/PngImage.h"

namespace kf {

void SaveScreenshot(const RECT& r, const std::wstring& pngPath) {
    int width = r.right - r.left, height = r.bottom - r.top;
    TBitmap shot(width, height);
    TScreenDC screen;
    if (!BitBlt(shot.Canvas().Handle(), 0, 0, width, height, screen.Get(), r.left, r.top, SRCCOPY))
        throw EEngineError(L"The screen could not be read");
    GdiFlush();
    TPngImage png;
    png.CreateBlank(pctRgb, width, height);
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = shot.ScanLine(y);
        uint8_t* row = png.Scanline(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<uint8_t>(source[x]);
            row[x * 3 + 1] = static_cast<uint8_t>(source[x] >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(source[x] >> 16);
        }
    }
    png.SaveToFile(pngPath);
}

void SaveWindowScreenshot(HWND window, const std::wstring& pngPath) {
    RECT r;
    if (!GetWindowRect(window, &r)) throw EEngineError(L"The window has no place on screen");
    SaveScreenshot(r, pngPath);
}

}  // namespace kf
