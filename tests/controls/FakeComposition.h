#pragma once
// A recording stand-in for the composition calls.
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
    DWORD Major = 10;
    bool Composited = false;
    std::vector<Attribute> Attributes;
    std::vector<int> GlowSizes;

    TFakeComposition() { SetComposition(this); }
    ~TFakeComposition() override { SetComposition(nullptr); }

    DWORD WindowsMajorVersion() override { return Major; }
    HRESULT SetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) override {
        Attributes.push_back({window, attribute, *static_cast<const DWORD*>(value), size});
        return E_INVALIDARG;  // as a Windows 10 build that does not know the attribute
    }
    bool CompositionEnabled() override { return Composited; }
    bool ThemeActive() override { return Composited; }
    HRESULT ExtendFrameIntoClientArea(HWND, const MARGINS&) override { return S_OK; }
    bool DrawCompositedText(HDC, const std::wstring&, RECT&, UINT, COLORREF, int glowSize) override {
        GlowSizes.push_back(glowSize);
        return true;
    }
};

}  // namespace kf::test
