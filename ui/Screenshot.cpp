#include "ui/Screenshot.h"

#include "ui/GdiObject.h"
#include "ui/PngImage.h"

namespace kf {

std::unique_ptr<TBitmap> CaptureScreen(const RECT& r) {
    int width = r.right - r.left, height = r.bottom - r.top;
    auto shot = std::make_unique<TBitmap>(width, height);
    TScreenDC screen;
    if (!BitBlt(shot->Canvas().Handle(), 0, 0, width, height, screen.Get(), r.left, r.top, SRCCOPY))
        throw EEngineError(L"The screen could not be read");
    GdiFlush();
    return shot;
}

void SaveCapture(const TBitmap& shot, const std::wstring& pngPath) {
    TPngImage png;
    png.CreateBlank(pctRgb, shot.Width(), shot.Height());
    for (int y = 0; y < shot.Height(); ++y) {
        const uint32_t* source = shot.ScanLine(y);
        uint8_t* row = png.Scanline(y);
        for (int x = 0; x < shot.Width(); ++x) {
            row[x * 3] = static_cast<uint8_t>(source[x]);
            row[x * 3 + 1] = static_cast<uint8_t>(source[x] >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(source[x] >> 16);
        }
    }
    png.SaveToFile(pngPath);
}

void SaveScreenshot(const RECT& r, const std::wstring& pngPath) { SaveCapture(*CaptureScreen(r), pngPath); }

void SaveWindowScreenshot(HWND window, const std::wstring& pngPath) {
    RECT r;
    if (!GetWindowRect(window, &r)) throw EEngineError(L"The window has no place on screen");
    SaveScreenshot(r, pngPath);
}

}  // namespace kf
