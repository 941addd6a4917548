#include "controls/ExplorerColors.h"

#include "engine/platform/RegistryAccess.h"

#include <cstring>

namespace kf {

namespace {

constexpr const wchar_t* kExplorerKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";
constexpr const wchar_t* kAdvancedKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

// A colour stored as four bytes of binary data.
void ReadColor(const wchar_t* name, TColor& color) {
    TRegistryBytes bytes;
    DWORD error = 0;
    if (!RegistryReadValue(HKEY_CURRENT_USER, kExplorerKey, name, REG_BINARY, bytes, error) || bytes.size() != 4) return;
    uint32_t value = 0;
    std::memcpy(&value, bytes.data(), 4);
    color = static_cast<TColor>(value);
}

}  // namespace

TExplorerColors LoadExplorerColors() {
    TExplorerColors colors;
    DWORD show = 0, error = 0;
    if (RegistryReadDWord(HKEY_CURRENT_USER, kAdvancedKey, L"ShowCompColor", show, error)) colors.Show = show != 0;
    ReadColor(L"AltColor", colors.Compressed);
    ReadColor(L"AltEncryptionColor", colors.Encrypted);
    return colors;
}

const TExplorerColors& ExplorerColors() {
    static const TExplorerColors colors = LoadExplorerColors();
    return colors;
}

void ApplyAttributeColor(TColor& color, SFGAOF attributes, const TExplorerColors& colors) {
    if (!colors.Show) return;
    if (attributes & SFGAO_ENCRYPTED) color = colors.Encrypted;
    else if (attributes & SFGAO_COMPRESSED) color = colors.Compressed;
}

bool AttributeCustomDraw(NMCUSTOMDRAW& draw, COLORREF& textColor, const std::function<SFGAOF()>& attributes,
                         LRESULT& result, const TExplorerColors& colors) {
    if (!colors.Show) return false;
    if (draw.dwDrawStage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
        return true;
    }
    if (draw.dwDrawStage != CDDS_ITEMPREPAINT || (draw.uItemState & CDIS_SELECTED)) return false;
    TColor color = static_cast<TColor>(textColor);
    ApplyAttributeColor(color, attributes(), colors);
    textColor = static_cast<COLORREF>(color);
    result = CDRF_NEWFONT;
    return true;
}

}  // namespace kf
