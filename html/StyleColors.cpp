#include "html/StyleColors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "html/HSLUtils.h"

namespace kf {
namespace {

struct TNamedColor {
    const wchar_t* Name;
    TColor Color;
};

// Written as CSS writes them (0xRRGGBB); stored as TColor.
constexpr TColor Css(uint32_t rgb) {
    return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

constexpr TNamedColor kCssColors[] = {
    {L"aliceblue", Css(0xF0F8FF)}, {L"antiquewhite", Css(0xFAEBD7)}, {L"aqua", Css(0x00FFFF)},
    {L"aquamarine", Css(0x7FFFD4)}, {L"azure", Css(0xF0FFFF)}, {L"beige", Css(0xF5F5DC)},
    {L"bisque", Css(0xFFE4C4)}, {L"black", Css(0x000000)}, {L"blanchedalmond", Css(0xFFEBCD)},
    {L"blue", Css(0x0000FF)}, {L"blueviolet", Css(0x8A2BE2)}, {L"brown", Css(0xA52A2A)},
    {L"burlywood", Css(0xDEB887)}, {L"cadetblue", Css(0x5F9EA0)}, {L"chartreuse", Css(0x7FFF00)},
    {L"chocolate", Css(0xD2691E)}, {L"coral", Css(0xFF7F50)}, {L"cornflowerblue", Css(0x6495ED)},
    {L"cornsilk", Css(0xFFF8DC)}, {L"crimson", Css(0xDC143C)}, {L"cyan", Css(0x00FFFF)},
    {L"darkblue", Css(0x00008B)}, {L"darkcyan", Css(0x008B8B)}, {L"darkgoldenrod", Css(0xB8860B)},
    {L"darkgray", Css(0xA9A9A9)}, {L"darkgreen", Css(0x006400)}, {L"darkgrey", Css(0xA9A9A9)},
    {L"darkkhaki", Css(0xBDB76B)}, {L"darkmagenta", Css(0x8B008B)}, {L"darkolivegreen", Css(0x556B2F)},
    {L"darkorange", Css(0xFF8C00)}, {L"darkorchid", Css(0x9932CC)}, {L"darkred", Css(0x8B0000)},
    {L"darksalmon", Css(0xE9967A)}, {L"darkseagreen", Css(0x8FBC8F)}, {L"darkslateblue", Css(0x483D8B)},
    {L"darkslategray", Css(0x2F4F4F)}, {L"darkslategrey", Css(0x2F4F4F)}, {L"darkturquoise", Css(0x00CED1)},
    {L"darkviolet", Css(0x9400D3)}, {L"deeppink", Css(0xFF1493)}, {L"deepskyblue", Css(0x00BFFF)},
    {L"dimgray", Css(0x696969)}, {L"dimgrey", Css(0x696969)}, {L"dodgerblue", Css(0x1E90FF)},
    {L"firebrick", Css(0xB22222)}, {L"floralwhite", Css(0xFFFAF0)}, {L"forestgreen", Css(0x228B22)},
    {L"fuchsia", Css(0xFF00FF)}, {L"gainsboro", Css(0xDCDCDC)}, {L"ghostwhite", Css(0xF8F8FF)},
    {L"gold", Css(0xFFD700)}, {L"goldenrod", Css(0xDAA520)}, {L"gray", Css(0x808080)},
    {L"green", Css(0x008000)}, {L"greenyellow", Css(0xADFF2F)}, {L"grey", Css(0x808080)},
    {L"honeydew", Css(0xF0FFF0)}, {L"hotpink", Css(0xFF69B4)}, {L"indianred", Css(0xCD5C5C)},
    {L"indigo", Css(0x4B0082)}, {L"ivory", Css(0xFFFFF0)}, {L"khaki", Css(0xF0E68C)},
    {L"lavender", Css(0xE6E6FA)}, {L"lavenderblush", Css(0xFFF0F5)}, {L"lawngreen", Css(0x7CFC00)},
    {L"lemonchiffon", Css(0xFFFACD)}, {L"lightblue", Css(0xADD8E6)}, {L"lightcoral", Css(0xF08080)},
    {L"lightcyan", Css(0xE0FFFF)}, {L"lightgoldenrodyellow", Css(0xFAFAD2)}, {L"lightgray", Css(0xD3D3D3)},
    {L"lightgreen", Css(0x90EE90)}, {L"lightgrey", Css(0xD3D3D3)}, {L"lightpink", Css(0xFFB6C1)},
    {L"lightsalmon", Css(0xFFA07A)}, {L"lightseagreen", Css(0x20B2AA)}, {L"lightskyblue", Css(0x87CEFA)},
    {L"lightslategray", Css(0x778899)}, {L"lightslategrey", Css(0x778899)}, {L"lightsteelblue", Css(0xB0C4DE)},
    {L"lightyellow", Css(0xFFFFE0)}, {L"lime", Css(0x00FF00)}, {L"limegreen", Css(0x32CD32)},
    {L"linen", Css(0xFAF0E6)}, {L"magenta", Css(0xFF00FF)}, {L"maroon", Css(0x800000)},
    {L"mediumaquamarine", Css(0x66CDAA)}, {L"mediumblue", Css(0x0000CD)}, {L"mediumorchid", Css(0xBA55D3)},
    {L"mediumpurple", Css(0x9370DB)}, {L"mediumseagreen", Css(0x3CB371)}, {L"mediumslateblue", Css(0x7B68EE)},
    {L"mediumspringgreen", Css(0x00FA9A)}, {L"mediumturquoise", Css(0x48D1CC)},
    {L"mediumvioletred", Css(0xC71585)}, {L"midnightblue", Css(0x191970)}, {L"mintcream", Css(0xF5FFFA)},
    {L"mistyrose", Css(0xFFE4E1)}, {L"moccasin", Css(0xFFE4B5)}, {L"navajowhite", Css(0xFFDEAD)},
    {L"navy", Css(0x000080)}, {L"oldlace", Css(0xFDF5E6)}, {L"olive", Css(0x808000)},
    {L"olivedrab", Css(0x6B8E23)}, {L"orange", Css(0xFFA500)}, {L"orangered", Css(0xFF4500)},
    {L"orchid", Css(0xDA70D6)}, {L"palegoldenrod", Css(0xEEE8AA)}, {L"palegreen", Css(0x98FB98)},
    {L"paleturquoise", Css(0xAFEEEE)}, {L"palevioletred", Css(0xDB7093)}, {L"papayawhip", Css(0xFFEFD5)},
    {L"peachpuff", Css(0xFFDAB9)}, {L"peru", Css(0xCD853F)}, {L"pink", Css(0xFFC0CB)},
    {L"plum", Css(0xDDA0DD)}, {L"powderblue", Css(0xB0E0E6)}, {L"purple", Css(0x800080)},
    {L"red", Css(0xFF0000)}, {L"rosybrown", Css(0xBC8F8F)}, {L"royalblue", Css(0x4169E1)},
    {L"saddlebrown", Css(0x8B4513)}, {L"salmon", Css(0xFA8072)}, {L"sandybrown", Css(0xF4A460)},
    {L"seagreen", Css(0x2E8B57)}, {L"seashell", Css(0xFFF5EE)}, {L"sienna", Css(0xA0522D)},
    {L"silver", Css(0xC0C0C0)}, {L"skyblue", Css(0x87CEEB)}, {L"slateblue", Css(0x6A5ACD)},
    {L"slategray", Css(0x708090)}, {L"slategrey", Css(0x708090)}, {L"snow", Css(0xFFFAFA)},
    {L"springgreen", Css(0x00FF7F)}, {L"steelblue", Css(0x4682B4)}, {L"tan", Css(0xD2B48C)},
    {L"teal", Css(0x008080)}, {L"thistle", Css(0xD8BFD8)}, {L"tomato", Css(0xFF6347)},
    {L"turquoise", Css(0x40E0D0)}, {L"violet", Css(0xEE82EE)}, {L"wheat", Css(0xF5DEB3)},
    {L"white", Css(0xFFFFFF)}, {L"whitesmoke", Css(0xF5F5F5)}, {L"yellow", Css(0xFFFF00)},
    {L"yellowgreen", Css(0x9ACD32)},
};
static_assert(std::size(kCssColors) == 147);

// System colours, resolved to RGB when drawn.
constexpr TNamedColor kSystemColors[] = {
    {L"scrollbar", SystemColor(0)}, {L"background", SystemColor(1)}, {L"activecaption", SystemColor(2)},
    {L"inactivecaption", SystemColor(3)}, {L"menu", SystemColor(4)}, {L"window", SystemColor(5)},
    {L"windowframe", SystemColor(6)}, {L"menutext", SystemColor(7)}, {L"windowtext", SystemColor(8)},
    {L"captiontext", SystemColor(9)}, {L"activeborder", SystemColor(10)}, {L"inactiveborder", SystemColor(11)},
    {L"appworkspace", SystemColor(12)}, {L"highlight", SystemColor(13)}, {L"highlighttext", SystemColor(14)},
    {L"buttonface", SystemColor(15)}, {L"threedface", SystemColor(15)}, {L"buttonshadow", SystemColor(16)},
    {L"threedshadow", SystemColor(16)}, {L"graytext", SystemColor(17)}, {L"buttontext", SystemColor(18)},
    {L"inactivecaptiontext", SystemColor(19)}, {L"buttonhighlight", SystemColor(20)},
    {L"threedlightshadow", SystemColor(20)}, {L"threeddarkshadow", SystemColor(21)},
    {L"threedhighlight", SystemColor(22)}, {L"infotext", SystemColor(23)}, {L"infobackground", SystemColor(24)},
};

std::optional<TColor> FindColorKeyword(const std::wstring& name) {
    static const std::map<std::wstring, TColor, std::less<>> keywords = [] {
        std::map<std::wstring, TColor, std::less<>> map{{L"transparent", clNone}};
        for (const TNamedColor& c : kCssColors) map.emplace(c.Name, c.Color);
        for (const TNamedColor& c : kSystemColors) map.emplace(c.Name, c.Color);
        return map;
    }();
    const auto it = keywords.find(name);
    if (it == keywords.end()) return std::nullopt;
    return it->second;
}

TColor g_paletteRelative = 0;

// The last answer, kept with everything it depends on: the text, whether a
// bare hexadecimal number counted and the palette flag at the time.
struct TColorMemory {
    std::wstring Text;
    bool NeedHash = false;
    TColor Palette = 0;
    TColor Color = 0;
    bool Valid = false;

    bool Answers(const std::wstring& text, bool needHash) const {
        return Valid && Text == text && NeedHash == needHash && Palette == g_paletteRelative;
    }
};
TColorMemory g_memory;

bool ReadInteger(const std::wstring& text, long long& value) { return TryTextToInt(text, value); }

bool ReadDecimal(const std::wstring& text, double& value) {
    const std::wstring t = Trim(text);
    if (t.empty()) return false;
    wchar_t* end = nullptr;
    value = std::wcstod(t.c_str(), &end);
    return end == t.c_str() + t.size();
}

long long IntegerOrZero(const std::wstring& text) {
    long long v = 0;
    return ReadInteger(text, v) ? v : 0;
}

std::wstring WithoutFirstPercent(std::wstring text) {
    if (const size_t p = text.find(L'%'); p != std::wstring::npos) text.erase(p, 1);
    return text;
}

// The comma-separated arguments between the parentheses of Text: three
// required, a fourth (alpha) read and not used.
bool FunctionArguments(const std::wstring& text, std::vector<std::wstring>& args) {
    const size_t open = text.find(L'(');
    const size_t close = open == std::wstring::npos ? open : text.find(L')', open);
    if (close == std::wstring::npos) return false;
    args.clear();
    std::wstring inner = text.substr(open + 1, close - open - 1);
    size_t start = 0;
    for (size_t comma; (comma = inner.find(L',', start)) != std::wstring::npos; start = comma + 1)
        args.push_back(Trim(inner.substr(start, comma - start)));
    args.push_back(Trim(inner.substr(start)));
    return args.size() == 3 || args.size() == 4;
}

bool ReadHslForm(const std::wstring& text, TColor& color) {
    std::vector<std::wstring> args;
    if (!FunctionArguments(text, args)) return false;
    const int hue = static_cast<int>(((IntegerOrZero(args[0]) % 360) + 360) % 360);
    auto percent = [](const std::wstring& arg) {
        return static_cast<int>(std::clamp(IntegerOrZero(WithoutFirstPercent(arg)), 0LL, 100LL));
    };
    color = CssHslToColor(hue, percent(args[1]), percent(args[2]));
    return true;
}

int RgbChannel(const std::wstring& arg) {
    long long value = 0;
    if (arg.find(L'%') == std::wstring::npos) {
        value = IntegerOrZero(arg);
    } else if (double percent = 0; ReadDecimal(WithoutFirstPercent(arg), percent)) {
        value = static_cast<long long>(std::nearbyint(std::clamp(percent, -1000.0, 1000.0) * 2.55));
    }
    return static_cast<int>(std::clamp(value, 0LL, 255LL));
}

bool ReadRgbForm(const std::wstring& text, TColor& color) {
    std::vector<std::wstring> args;
    if (!FunctionArguments(text, args)) return false;
    color = RgbChannel(args[0]) | (RgbChannel(args[1]) << 8) | (RgbChannel(args[2]) << 16);
    return true;
}

bool ReadHexForm(std::wstring text, bool needHash, TColor& color) {
    const size_t hash = text.rfind(L'#');
    if (hash != std::wstring::npos)
        text.erase(0, hash + 1);
    else if (needHash)
        return false;
    if (text.size() <= 3) {
        std::wstring doubled;
        for (wchar_t c : text) doubled.append(2, c);
        text = doubled;
    }
    if (text.empty() || text.size() > 8 || text.find_first_not_of(L"0123456789abcdef") != std::wstring::npos)
        return false;
    const uint32_t v = static_cast<uint32_t>(std::wcstoul(text.c_str(), nullptr, 16));
    color = static_cast<TColor>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF)) | g_paletteRelative;
    return true;
}

bool ReadColor(const std::wstring& s, bool needHash, TColor& color) {
    if (const size_t hsl = s.find(L"hsl"); hsl != std::wstring::npos) return ReadHslForm(s.substr(hsl + 3), color);
    const size_t rgb = s.find(L"rgb");
    if (rgb != std::wstring::npos) return ReadRgbForm(s.substr(rgb + 3), color);
    if (!s.starts_with(L'#')) {
        if (const auto keyword = FindColorKeyword(s)) {
            color = *keyword;
            return true;
        }
    }
    return ReadHexForm(s, needHash, color);
}

}  // namespace

bool ParseColor(std::wstring_view text, bool needHash, TColor& color) {
    const std::wstring s = LowerCase(Trim(text));
    if (s.empty()) return false;
    if (g_memory.Answers(s, needHash)) {
        color = g_memory.Color;
        return true;
    }
    TColor parsed = 0;
    if (!ReadColor(s, needHash, parsed)) return false;
    g_memory = {s, needHash, g_paletteRelative, parsed, true};
    color = parsed;
    return true;
}

TColor PaletteRelativeFlag() { return g_paletteRelative; }
void SetPaletteRelativeFlag(TColor flag) { g_paletteRelative = flag; }

}  // namespace kf
