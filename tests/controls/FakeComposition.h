#pragma once
// A recording stand-in for the composition calls.
#include <optional>
#include <string>
#include <vector>

#include "controls/Composition.h"

namespace kf::test {

class TFakeComposition : public IComposition {
public:
    struct Attribute {
        HWND Window;
        DWORD Id;
        DWORD Value;
        DWORD Size;
    };
    struct Accent {
        HWND Window;
        DWORD Attribute;
        DWORD State, Flags, Color, AnimationId;
        DWORD Size;
    };
    struct ThemeAttribute {
        HWND Window;
        int Type;
        DWORD Flags, Mask, Size;
    };
    DWORD Major = 10;
    DWORD Build = 19045;
    bool Composited = false;
    std::optional<bool> Themed;  // visual styles; by default as Composited
    std::vector<Attribute> Attributes;
    std::vector<int> GlowSizes;
    std::vector<Accent> Accents;
    std::vector<ThemeAttribute> ThemeAttributes;
    std::vector<std::pair<HWND, MARGINS>> Frames;
    struct ThemeElement {
        std::wstring Class;
        int Part, State;
        UINT Edge = 0, Sides = 0;  // a themed edge's
        RECT Rect{};
    };
    std::vector<ThemeElement> ThemeElements;

    TFakeComposition() { SetComposition(this); }
    ~TFakeComposition() override { SetComposition(nullptr); }

    DWORD WindowsMajorVersion() override { return Major; }
    DWORD WindowsBuild() override { return Build; }
    HRESULT SetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) override {
        Attributes.push_back({window, attribute, *static_cast<const DWORD*>(value), size});
        return E_INVALIDARG;  // as a Windows 10 build that does not know the attribute
    }
    bool CompositionEnabled() override { return Composited; }
    bool ThemeActive() override { return Themed.value_or(Composited); }
    HRESULT ExtendFrameIntoClientArea(HWND window, const MARGINS& margins) override {
        Frames.push_back({window, margins});
        return S_OK;
    }
    bool DrawCompositedText(HDC, const std::wstring&, RECT&, UINT, COLORREF, int glowSize) override {
        GlowSizes.push_back(glowSize);
        return true;
    }
    bool DrawThemeElement(HWND, const wchar_t* themeClass, int part, int state, HDC, const RECT& rect) override {
        ThemeElements.push_back({themeClass, part, state, 0, 0, rect});
        return true;
    }
    bool DrawThemeElementEdge(HWND, const wchar_t* themeClass, int part, int state, HDC, const RECT& rect, UINT edge,
                              UINT sides) override {
        ThemeElements.push_back({themeClass, part, state, edge, sides, rect});
        return true;
    }
    HRESULT SetWindowThemeAttribute(HWND window, int type, const void* attributes, DWORD size) override {
        auto* words = static_cast<const DWORD*>(attributes);
        ThemeAttributes.push_back({window, type, words[0], words[1], size});
        return S_OK;
    }
    bool SetWindowCompositionAttribute(HWND window, DWORD attribute, void* data, DWORD size) override {
        auto* words = static_cast<const DWORD*>(data);
        Accents.push_back({window, attribute, words[0], words[1], words[2], words[3], size});
        return true;
    }
};

}  // namespace kf::test
