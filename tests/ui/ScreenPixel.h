#pragma once
// Reading back what a window shows on the screen.
#include <windows.h>

#include "ui/Colors.h"
#include "ui/GdiObject.h"

namespace kf::test {

// The screen's colour at the client point (X, Y) of Window.
inline TColor ScreenPixel(HWND window, int x, int y) {
    POINT at{x, y};
    ClientToScreen(window, &at);
    TScreenDC screen;
    return static_cast<TColor>(GetPixel(screen.Get(), at.x, at.y));
}

}  // namespace kf::test
