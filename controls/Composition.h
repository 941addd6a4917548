#pragma once
// The Desktop Window Manager and visual-style calls of the dialog controls,
// reached through one seam: the default binds dwmapi.dll and uxtheme.dll at
// run time on first use (systems without them start all the same), tests
// put a recording fake in its place. Every call reports failure rather than
// raising; the controls ignore what the Parts let them ignore.
#include <windows.h>

#include <uxtheme.h>

#include <string>

namespace kf {

class IComposition {
public:
    virtual ~IComposition() = default;
    virtual DWORD WindowsMajorVersion() = 0;
    virtual HRESULT SetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) = 0;
    virtual bool CompositionEnabled() = 0;
    virtual bool ThemeActive() = 0;
    // Extends the glass frame by Margins (-1 everywhere: a sheet of glass).
    virtual HRESULT ExtendFrameIntoClientArea(HWND window, const MARGINS& margins) = 0;
    // The theme's composited text drawing of the "EDIT" class, part 1 state 1,
    // in Color with a glow of GlowSize (0: none) onto Dc; false when it failed.
    virtual bool DrawCompositedText(HDC dc, const std::wstring& text, RECT& rect, UINT format, COLORREF color,
                                    int glowSize) = 0;
};

// The seam in force; null restores the real calls.
IComposition& Composition();
void SetComposition(IComposition* fake);

}  // namespace kf
