#include "html/HtmlGlobals.h"

#include <algorithm>

#include "html/StyleColors.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

struct TDisplayState {
    bool Known = false;
    int ColorBits = 24;
    TGdiObject<HPALETTE> Palette;
};
TDisplayState g_display;

constexpr std::array<BYTE, 6> kCubeLevels = {55, 115, 165, 205, 235, 255};

}  // namespace

int NormalizedColorBits(int bits) { return bits <= 4 ? 4 : bits <= 8 ? 8 : 24; }

void SetDisplayState(int bits, HDC screen) {
    g_display.Known = true;
    g_display.ColorBits = NormalizedColorBits(bits);
    g_display.Palette.Reset(g_display.ColorBits == 8 ? CreateWebPalette(screen) : nullptr);
    SetPaletteRelativeFlag(g_display.ColorBits <= 8 ? 0x02000000 : 0);
}

void InitDisplayState() {
    if (g_display.Known) return;
    HDC screen = GetDC(nullptr);
    SetDisplayState(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES), screen);
    ReleaseDC(nullptr, screen);
}

int ScreenColorBits() {
    InitDisplayState();
    return g_display.ColorBits;
}

HPALETTE ViewerPalette() {
    InitDisplayState();
    return g_display.Palette.Get();
}

TPaletteEntries WebPaletteEntries(const TPaletteEntries& system) {
    TPaletteEntries entries = system;
    int i = 10;
    for (BYTE blue : kCubeLevels)
        for (BYTE green : kCubeLevels)
            for (BYTE red : kCubeLevels)
                if (red != 255 || green != 255 || blue != 255) entries[i++] = {red, green, blue, 0};
    for (int step = 1; step <= 24; ++step) {
        if (step == 7 || step == 15 || step == 21) continue;  // 165, 205 and 235 are in the cube
        const BYTE grey = static_cast<BYTE>(130 + 5 * step);
        entries[i++] = {grey, grey, grey, 0};
    }
    entries[245] = {255, 255, 254, 0};
    for (PALETTEENTRY& entry : entries) entry.peFlags = 0;
    return entries;
}

HPALETTE CreatePaletteOf(std::span<const PALETTEENTRY> entries) {
    struct {
        WORD Version = 0x300, Count = 0;
        TPaletteEntries Entries{};
    } palette;
    palette.Count = static_cast<WORD>(std::min<size_t>(entries.size(), 256));
    std::copy_n(entries.begin(), palette.Count, palette.Entries.begin());
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}

HPALETTE CreateWebPalette(HDC dc) {
    TPaletteEntries system{};
    GetSystemPaletteEntries(dc, 0, 256, system.data());
    return CreatePaletteOf(WebPaletteEntries(system));
}

LRESULT ThtEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto down = [](int key) { return GetKeyState(key) < 0; };
    if (message == WM_KEYDOWN && wParam == 'A' && down(VK_CONTROL) && !down(VK_SHIFT) && !down(VK_MENU)) {
        SendMessageW(Handle(), EM_SETSEL, 0, -1);
        return 0;
    }
    return TEdit::WndProc(message, wParam, lParam);
}

}  // namespace kf
