#pragma once
// Screenshots for reviewers: what the screen shows in a rectangle, saved as
// a PNG file.
#include <windows.h>

#include <memory>
#include <string>

#include "ui/Bitmap.h"

namespace kf {

// What the screen shows in ScreenRect now; raises EEngineError when the
// screen cannot be read.
std::unique_ptr<TBitmap> CaptureScreen(const RECT& screenRect);
// Saves a capture as a PNG file; raises when it cannot be written.
void SaveCapture(const TBitmap& shot, const std::wstring& pngPath);
void SaveScreenshot(const RECT& screenRect, const std::wstring& pngPath);
// The window's rectangle on screen, frame included.
void SaveWindowScreenshot(HWND window, const std::wstring& pngPath);

}  // namespace kf
