#include "ui/Colors.h"

#include <windows.h>


namespace kf {

namespace {

constexpr TIdentEntry ColorIdents[] = {
    {clBlack, L"clBlack"}, {clMaroon, L"clMaroon"}, {clGreen, L"clGreen"}, {clOlive, L"clOlive"},
    {clNavy, L"clNavy"}, {clPurple, L"clPurple"}, {clTeal, L"clTeal"}, {clGray, L"clGray"},
    {clSilver, L"clSilver"}, {clRed, L"clRed"}, {clLime, L"clLime"}, {clYellow, L"clYellow"},
    {clBlue, L"clBlue"}, {clFuchsia, L"clFuchsia"}, {clAqua, L"clAqua"}, {clWhite, L"clWhite"},
    {0xC0DCC0, L"clMoneyGreen"}, {0xF0CAA6, L"clSkyBlue"}, {0xF0FBFF, L"clCream"}, {0xA4A0A0, L"clMedGray"},
    {SystemColor(COLOR_SCROLLBAR), L"clScrollBar"}, {SystemColor(COLOR_BACKGROUND), L"clBackground"},
    {SystemColor(COLOR_ACTIVECAPTION), L"clActiveCaption"},
    {SystemColor(COLOR_INACTIVECAPTION), L"clInactiveCaption"}, {SystemColor(COLOR_MENU), L"clMenu"},
    {SystemColor(COLOR_WINDOW), L"clWindow"}, {SystemColor(COLOR_WINDOWFRAME), L"clWindowFrame"},
    {SystemColor(COLOR_MENUTEXT), L"clMenuText"}, {SystemColor(COLOR_WINDOWTEXT), L"clWindowText"},
    {SystemColor(COLOR_CAPTIONTEXT), L"clCaptionText"}, {SystemColor(COLOR_ACTIVEBORDER), L"clActiveBorder"},
    {SystemColor(COLOR_INACTIVEBORDER), L"clInactiveBorder"},
    {SystemColor(COLOR_APPWORKSPACE), L"clAppWorkSpace"}, {SystemColor(COLOR_HIGHLIGHT), L"clHighlight"},
    {SystemColor(COLOR_HIGHLIGHTTEXT), L"clHighlightText"}, {SystemColor(COLOR_BTNFACE), L"clBtnFace"},
    {SystemColor(COLOR_BTNSHADOW), L"clBtnShadow"}, {SystemColor(COLOR_GRAYTEXT), L"clGrayText"},
    {SystemColor(COLOR_BTNTEXT), L"clBtnText"},
    {SystemColor(COLOR_INACTIVECAPTIONTEXT), L"clInactiveCaptionText"},
    {SystemColor(COLOR_BTNHIGHLIGHT), L"clBtnHighlight"}, {SystemColor(COLOR_3DDKSHADOW), L"cl3DDkShadow"},
    {SystemColor(COLOR_3DLIGHT), L"cl3DLight"}, {SystemColor(COLOR_INFOTEXT), L"clInfoText"},
    {SystemColor(COLOR_INFOBK), L"clInfoBk"}, {SystemColor(COLOR_HOTLIGHT), L"clHotLight"},
    {SystemColor(COLOR_GRADIENTACTIVECAPTION), L"clGradientActiveCaption"},
    {SystemColor(COLOR_GRADIENTINACTIVECAPTION), L"clGradientInactiveCaption"},
    {SystemColor(COLOR_MENUHILIGHT), L"clMenuHighlight"}, {SystemColor(COLOR_MENUBAR), L"clMenuBar"},
    {clNone, L"clNone"}, {clDefault, L"clDefault"},
};

}  // namespace

const TTypeInfo TypeColor{L"TColor", TTypeKind::Integer, INT32_MIN, INT32_MAX, {}, nullptr, nullptr, ColorIdents};

uint32_t ColorToRGB(TColor color) {
    if (color == clNone || color == clDefault) return 0;
    if ((color & clSystemColor) == clSystemColor) return GetSysColor(color & 0xFF);
    return static_cast<uint32_t>(color) & 0xFFFFFF;
}

std::wstring ColorToString(TColor color) {
    std::wstring ident;
    if (IntToIdent(TypeColor, color, ident)) return ident;
    wchar_t hex[16];
    swprintf(hex, 16, L"$%08X", static_cast<uint32_t>(color));
    return hex;
}

TColor StringToColor(std::wstring_view text) { return static_cast<TColor>(IdentOrIntegerValue(TypeColor, text)); }

}  // namespace kf
