#pragma once
// Screenshots for reviewers: what the screen shows in a rectangle, saved as
// a PNG file.
#include <windows.h>

#include <string>

namespace kf {

// Raises EEngineError when the screen cannot be read or the file written.
void SaveScreenshot(const RECT& screenRect, const std::wstring& pngPath);
// The window's rectangle on screen, frame included.
void SaveWindowScreenshot(HWND window, const std::wstring& pngPath);

}  // namespace kf
