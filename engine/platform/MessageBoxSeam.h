#pragma once
// Every message box of the engine goes through this seam, so that a test can
// see what would be shown without a box blocking it. The default is the
// real MessageBoxW.
#include <windows.h>

#include <string>

namespace kf {

class IMessageBoxSeam {
public:
    virtual ~IMessageBoxSeam() = default;
    // MessageBoxW, argument for argument; the result is the button pressed.
    virtual int Show(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) = 0;
};

// Every secret the run knows (engine/core/SecretValues) shows masked.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);

// Replaces the seam (nullptr restores the real call); returns the previous one.
IMessageBoxSeam* SetMessageBoxSeam(IMessageBoxSeam* seam);

}  // namespace kf
