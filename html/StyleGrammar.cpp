#include "html/StyleGrammar.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "html/StyleColors.h"
#include "html/StyleValues.h"

namespace kf {
namespace {

using TTokens = std::vector<std::wstring>;

// Blank-separated tokens; quotes and brackets hold theirs together, and a
// "/" stands alone ("12px/1.5" gives "12px", "/", "1.5").
TTokens Tokens(std::wstring_view value) {
    TTokens tokens;
    std::wstring token;
    wchar_t quote = 0;
    int depth = 0;
    auto flush = [&] {
        if (!token.empty()) tokens.push_back(std::move(token));
        token.clear();
    };
    for (wchar_t c : value) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (c == L'(') {
            ++depth;
        } else if (c == L')') {
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && (c == L' ' || c == L'\t')) {
            flush();
            continue;
        } else if (depth == 0 && c == L'/') {
            flush();
            tokens.emplace_back(1, c);
            continue;
        }
        token += c;
    }
    flush();
    return tokens;
}

template <size_t N>
bool OneOf(const wchar_t* const (&words)[N], std::wstring_view token) {
    return std::ranges::find(words, token) != std::end(words);
}

enum TNumberKind : unsigned { nkLength = 1, nkPercent = 2, nkNegative = 4 };

// A number in a unit the viewer knows; a bare one counts as pixels, as old
// pages write lengths.
bool IsNumber(std::wstring_view token, unsigned kinds) {
    double value = 0;
    std::wstring unit;
    if (!SplitNumberUnit(token, value, unit)) return false;
    if (value < 0 && !(kinds & nkNegative)) return false;
    return unit == L"%" ? (kinds & nkPercent) != 0 : (kinds & nkLength) && IsKnownUnit(unit);
}

bool IsHex(std::wstring_view digits) {
    return std::ranges::all_of(digits, [](wchar_t c) { return std::iswxdigit(c) != 0; });
}

// A "#" with 3, 4, 6 or 8 hex digits, a function, a name, or (old pages)
// 3 or 6 hex digits without their "#".
bool IsColor(std::wstring_view token) {
    TColor ignored;
    if (token.starts_with(L'#')) {
        const size_t digits = token.size() - 1;
        return (digits == 3 || digits == 4 || digits == 6 || digits == 8) && IsHex(token.substr(1));
    }
    if ((token.size() == 3 || token.size() == 6) && IsHex(token)) return true;
    return token == L"currentcolor" || ParseColor(token, true, ignored);
}

// "hidden" too, though the viewer keeps no line style of its own for it.
bool IsBorderStyle(std::wstring_view token) { return token == L"hidden" || LookupBorderStyle(token).has_value(); }

bool IsBorderWidth(std::wstring_view token) {
    return token == L"thin" || token == L"medium" || token == L"thick" || IsNumber(token, nkLength);
}

bool IsMargin(std::wstring_view token) { return token == L"auto" || IsNumber(token, nkLength | nkPercent | nkNegative); }
bool IsPadding(std::wstring_view token) { return IsNumber(token, nkLength | nkPercent); }
bool IsSize(std::wstring_view token) { return token == L"auto" || IsNumber(token, nkLength | nkPercent); }
bool IsMaxSize(std::wstring_view token) { return token == L"none" || IsNumber(token, nkLength | nkPercent); }

bool IsFontSize(std::wstring_view token) {
    static constexpr const wchar_t* kSizes[] = {L"xx-small", L"x-small", L"small",  L"medium", L"large",
                                                L"x-large",  L"xx-large", L"larger", L"smaller"};
    return OneOf(kSizes, token) || IsNumber(token, nkLength | nkPercent);
}

bool IsFontWeight(std::wstring_view token) {
    static constexpr const wchar_t* kWeights[] = {L"normal", L"bold", L"bolder", L"lighter"};
    double value = 0;
    std::wstring unit;
    return OneOf(kWeights, token) ||
           (SplitNumberUnit(token, value, unit) && unit.empty() && value >= 1 && value <= 1000);
}

bool IsLineHeight(std::wstring_view token) { return token == L"normal" || IsNumber(token, nkLength | nkPercent); }

bool IsTextAlign(std::wstring_view token) {
    static constexpr const wchar_t* kAligns[] = {L"left",           L"right",          L"center",        L"justify",
                                                 L"start",          L"end",            L"-webkit-center", L"-webkit-left",
                                                 L"-webkit-right",  L"-moz-center",    L"-moz-left",      L"-moz-right"};
    return OneOf(kAligns, token);
}

// One token of one kind, or (for the sides shorthands) one to four.
template <bool (*Accepts)(std::wstring_view), size_t Most = 1>
bool Each(const TTokens& tokens) {
    return !tokens.empty() && tokens.size() <= Most &&
           std::ranges::all_of(tokens, [](const std::wstring& token) { return Accepts(token); });
}

// Width, style and colour, each once, in any order.
bool IsBorder(const TTokens& tokens) {
    bool width = false, style = false, color = false;
    for (const std::wstring& token : tokens) {
        bool* seen = IsBorderWidth(token) ? &width : IsBorderStyle(token) ? &style : IsColor(token) ? &color : nullptr;
        if (!seen || *seen) return false;
        *seen = true;
    }
    return !tokens.empty();
}

bool IsBackground(const TTokens& tokens) {
    static constexpr const wchar_t* kWords[] = {
        L"none",   L"repeat", L"repeat-x", L"repeat-y", L"no-repeat",   L"space",       L"round",
        L"scroll", L"fixed",  L"local",    L"left",     L"right",       L"top",         L"bottom",
        L"center", L"auto",   L"cover",    L"contain",  L"border-box",  L"padding-box", L"content-box",
        L"/"};
    bool color = false;
    for (const std::wstring& token : tokens) {
        if (OneOf(kWords, token) || token.starts_with(L"url(") || IsNumber(token, nkLength | nkPercent | nkNegative))
            continue;
        if (!IsColor(token) || color) return false;
        color = true;
    }
    return !tokens.empty();
}

// Style, variant and weight words, a size (with "/" and a line height), and
// a family; or a system font's name alone.
bool IsFont(const TTokens& tokens) {
    static constexpr const wchar_t* kSystemFonts[] = {L"caption", L"icon", L"menu", L"message-box",
                                                      L"small-caption", L"status-bar"};
    static constexpr const wchar_t* kLeading[] = {L"normal", L"italic", L"oblique", L"small-caps"};
    if (tokens.size() == 1 && OneOf(kSystemFonts, tokens[0])) return true;
    size_t i = 0;
    for (; i < tokens.size() && i < 4; ++i) {
        const std::wstring& token = tokens[i];
        const bool weight = IsFontWeight(token) && !(IsNumber(token, nkLength) && std::wcstod(token.c_str(), nullptr) < 100);
        if (!OneOf(kLeading, token) && !weight) break;
    }
    if (i == tokens.size() || !IsFontSize(tokens[i++])) return false;
    if (i < tokens.size() && tokens[i] == L"/") {
        if (i + 1 >= tokens.size() || !IsLineHeight(tokens[i + 1])) return false;
        i += 2;
    }
    return i < tokens.size();
}

using TCheck = bool (*)(const TTokens&);
struct TPropertyRule {
    const wchar_t* Name;
    TCheck Check;
};

// The properties of one side ("margin-left", "border-top-color") are
// checked as their shorthand, with one value.
constexpr TPropertyRule kRules[] = {
    {L"color", Each<IsColor>},
    {L"background-color", Each<IsColor>},
    {L"border-color", Each<IsColor, 4>},
    {L"border-style", Each<IsBorderStyle, 4>},
    {L"border-width", Each<IsBorderWidth, 4>},
    {L"border", IsBorder},
    {L"margin", Each<IsMargin, 4>},
    {L"padding", Each<IsPadding, 4>},
    {L"width", Each<IsSize>},
    {L"height", Each<IsSize>},
    {L"min-width", Each<IsSize>},
    {L"min-height", Each<IsSize>},
    {L"max-width", Each<IsMaxSize>},
    {L"max-height", Each<IsMaxSize>},
    {L"font-size", Each<IsFontSize>},
    {L"font-weight", Each<IsFontWeight>},
    {L"line-height", Each<IsLineHeight>},
    {L"text-align", Each<IsTextAlign>},
    {L"background", IsBackground},
    {L"font", IsFont},
};

// The property without its side ("-left" in "margin-left"); empty when it names none.
std::wstring WithoutSide(std::wstring_view property) {
    for (std::wstring_view side : {L"-top", L"-right", L"-bottom", L"-left"}) {
        const size_t at = property.find(side), end = at + side.size();
        if (at != std::wstring_view::npos && (end == property.size() || property[end] == L'-'))
            return std::wstring(property.substr(0, at)) + std::wstring(property.substr(end));
    }
    return {};
}

}  // namespace

bool IsAcceptedValue(std::wstring_view property, std::wstring_view value) {
    const std::wstring shorthand = WithoutSide(property);
    const std::wstring_view name = shorthand.empty() ? property : shorthand;
    const auto rule = std::ranges::find_if(kRules, [&](const TPropertyRule& r) { return name == r.Name; });
    if (rule == std::end(kRules) || value == L"inherit" || value == L"initial" || value == L"unset") return true;
    const TTokens tokens = Tokens(value);
    return rule->Check(tokens) && (shorthand.empty() || name == L"border" || tokens.size() == 1);
}

}  // namespace kf
