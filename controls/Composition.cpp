#include "controls/Composition.h"

#include "engine/platform/Platform.h"
#include "engine/platform/SystemLibrary.h"
#include "ui/Bitmap.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
using DwmIsCompositionEnabledFn = HRESULT(WINAPI*)(BOOL*);
using DwmExtendFrameFn = HRESULT(WINAPI*)(HWND, const MARGINS*);
using IsThemeActiveFn = BOOL(WINAPI*)();
using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
using DrawThemeBackgroundFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
using DrawThemeEdgeFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*);
using CloseThemeDataFn = HRESULT(WINAPI*)(HTHEME);
using SetWindowThemeAttributeFn = HRESULT(WINAPI*)(HWND, int, PVOID, DWORD);
using DrawThemeTextExFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, LPRECT, const DTTOPTS*);

// Draw's result with the theme data of ThemeClass for Window open; false
// without themes.
template <typename TDraw>
bool WithThemeData(HWND window, const wchar_t* themeClass, TDraw draw) {
    static auto open = SystemFunction<OpenThemeDataFn>(L"uxtheme.dll", "OpenThemeData");
    static auto close = SystemFunction<CloseThemeDataFn>(L"uxtheme.dll", "CloseThemeData");
    if (!open || !close) return false;
    HTHEME theme = open(window, themeClass);
    if (!theme) return false;
    bool drawn = draw(theme);
    close(theme);
    return drawn;
}

class TRealComposition : public IComposition {
public:
    DWORD WindowsMajorVersion() override { return GetWindowsVersion().major; }

    DWORD WindowsBuild() override {
        TVersionRecord record = ReadVersionRecord();
        return record.valid ? record.build : 0;
    }

    HRESULT SetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) override {
        static auto fn = SystemFunction<DwmSetWindowAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
        return fn ? fn(window, attribute, value, size) : E_NOTIMPL;
    }

    bool CompositionEnabled() override {
        static auto fn = SystemFunction<DwmIsCompositionEnabledFn>(L"dwmapi.dll", "DwmIsCompositionEnabled");
        BOOL enabled = FALSE;
        return fn && SUCCEEDED(fn(&enabled)) && enabled;
    }

    bool ThemeActive() override {
        static auto fn = SystemFunction<IsThemeActiveFn>(L"uxtheme.dll", "IsThemeActive");
        return fn && fn();
    }

    HRESULT ExtendFrameIntoClientArea(HWND window, const MARGINS& margins) override {
        static auto fn = SystemFunction<DwmExtendFrameFn>(L"dwmapi.dll", "DwmExtendFrameIntoClientArea");
        return fn ? fn(window, &margins) : E_NOTIMPL;
    }

    bool DrawCompositedText(HDC dc, const std::wstring& text, RECT& rect, UINT format, COLORREF color,
                            int glowSize) override {
        static auto open = SystemFunction<OpenThemeDataFn>(L"uxtheme.dll", "OpenThemeData");
        static auto close = SystemFunction<CloseThemeDataFn>(L"uxtheme.dll", "CloseThemeData");
        static auto draw = SystemFunction<DrawThemeTextExFn>(L"uxtheme.dll", "DrawThemeTextEx");
        if (!open || !close || !draw) return false;
        HTHEME theme = open(nullptr, L"EDIT");
        if (!theme) return false;
        // Composited text must go through a 32-bit bitmap, then be blended.
        int width = rect.right - rect.left, height = rect.bottom - rect.top;
        TBitmap layer(width, height);
        HDC layerDc = layer.Canvas().Handle();
        TSelectObject font(layerDc, GetCurrentObject(dc, OBJ_FONT));
        DTTOPTS options{};
        options.dwSize = sizeof options;
        options.dwFlags = DTT_COMPOSITED | DTT_TEXTCOLOR | (glowSize > 0 ? DTT_GLOWSIZE : 0);
        options.crText = color;
        options.iGlowSize = glowSize;
        RECT local{0, 0, width, height};
        HRESULT result = draw(theme, layerDc, 1, 1, text.c_str(), -1, format, &local, &options);
        close(theme);
        if (FAILED(result)) return false;
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        return AlphaBlend(dc, rect.left, rect.top, width, height, layerDc, 0, 0, width, height, blend);
    }

    bool DrawThemeElement(HWND window, const wchar_t* themeClass, int part, int state, HDC dc,
                          const RECT& rect) override {
        static auto draw = SystemFunction<DrawThemeBackgroundFn>(L"uxtheme.dll", "DrawThemeBackground");
        return draw && WithThemeData(window, themeClass, [&](HTHEME theme) {
                   return SUCCEEDED(draw(theme, dc, part, state, &rect, nullptr));
               });
    }

    bool DrawThemeElementEdge(HWND window, const wchar_t* themeClass, int part, int state, HDC dc, const RECT& rect,
                              UINT edge, UINT sides) override {
        static auto draw = SystemFunction<DrawThemeEdgeFn>(L"uxtheme.dll", "DrawThemeEdge");
        return draw && WithThemeData(window, themeClass, [&](HTHEME theme) {
                   return SUCCEEDED(draw(theme, dc, part, state, &rect, edge, sides, nullptr));
               });
    }

    HRESULT SetWindowThemeAttribute(HWND window, int type, const void* attributes, DWORD size) override {
        static auto fn = SystemFunction<SetWindowThemeAttributeFn>(L"uxtheme.dll", "SetWindowThemeAttribute");
        return fn ? fn(window, type, const_cast<void*>(attributes), size) : E_NOTIMPL;
    }

    bool SetWindowCompositionAttribute(HWND window, DWORD attribute, void* data, DWORD size) override {
        struct TCompositionData {
            DWORD Attribute;
            void* Data;
            SIZE_T Size;
        } record{attribute, data, size};
        using SetFn = BOOL(WINAPI*)(HWND, TCompositionData*);
        static auto fn = SystemFunction<SetFn>(L"user32.dll", "SetWindowCompositionAttribute");
        return fn && fn(window, &record);
    }
};

IComposition* Fake = nullptr;  // GUI thread only

}  // namespace

IComposition& Composition() {
    static TRealComposition real;
    return Fake ? *Fake : real;
}

void SetComposition(IComposition* fake) { Fake = fake; }

}  // namespace kf
