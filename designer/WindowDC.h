#pragma once
// A window's device context for drawing feedback over it (handles, frames,
// selection marks), released at the end of the scope.
#include <windows.h>

namespace kf {

class TWindowDC {
public:
    TWindowDC(HWND window, DWORD flags) : window_(window), dc_(GetDCEx(window, nullptr, DCX_CACHE | flags)) {}
    ~TWindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

}  // namespace kf
