#pragma once
// The Desktop Window Manager, visual-style and window-manager calls of the
// dialog controls and pages, reached through one seam: the default binds
// dwmapi.dll, uxtheme.dll and the newer user32.dll entries at run time on
// first use (systems without them start all the same), tests put a
// recording fake in its place. Every call reports failure rather than
// raising; the callers ignore what they may ignore.
#include <windows.h>

#include <uxtheme.h>

#include <string>

namespace kf {

class IComposition {
public:
    virtual ~IComposition() = default;
    virtual DWORD WindowsMajorVersion() = 0;
    // 0 when the version query fails.
    virtual DWORD WindowsBuild() = 0;
    virtual HRESULT SetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) = 0;
    virtual bool CompositionEnabled() = 0;
    virtual bool ThemeActive() = 0;
    // Extends the glass frame by Margins (-1 everywhere: a sheet of glass).
    virtual HRESULT ExtendFrameIntoClientArea(HWND window, const MARGINS& margins) = 0;
    // The theme's composited text drawing of the "EDIT" class, part 1 state 1,
    // in Color with a glow of GlowSize (0: none) onto Dc; false when it failed.
    virtual bool DrawCompositedText(HDC dc, const std::wstring& text, RECT& rect, UINT format, COLORREF color,
                                    int glowSize) = 0;
    // The visual-style element Part in State of ThemeClass drawn into Rect
    // of Dc; false without themes.
    virtual bool DrawThemeElement(HWND window, const wchar_t* themeClass, int part, int state, HDC dc,
                                  const RECT& rect) = 0;
    // The element's Edge (EDGE_*) on the Sides (BF_*) of Rect; false
    // without themes.
    virtual bool DrawThemeElementEdge(HWND window, const wchar_t* themeClass, int part, int state, HDC dc,
                                      const RECT& rect, UINT edge, UINT sides) = 0;
    // SetWindowThemeAttribute; E_NOTIMPL without it.
    virtual HRESULT SetWindowThemeAttribute(HWND window, int type, const void* attributes, DWORD size) = 0;
    // SetWindowCompositionAttribute (undocumented) with Attribute and its
    // Size bytes of Data; false when it failed or is missing.
    virtual bool SetWindowCompositionAttribute(HWND window, DWORD attribute, void* data, DWORD size) = 0;
};

// The seam in force; null restores the real calls.
IComposition& Composition();
void SetComposition(IComposition* fake);

}  // namespace kf
