#include "html/StyleValues.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>

#include "engine/core/Text.h"

namespace kf {

double DefaultFontSize = 12;
std::array<double, 8> FontConv{0, 8, 10, 12, 14, 18, 24, 36};
std::array<double, 8> PreFontConv{0, 7, 8, 10, 12, 15, 20, 30};

void SetFontConversion(double defFontSize) {
    static constexpr int kSizes[] = {0, 8, 10, 12, 14, 18, 24, 36};
    static constexpr int kPreSizes[] = {0, 7, 8, 10, 12, 15, 20, 30};
    for (int i = 1; i <= 7; ++i) {
        FontConv[i] = defFontSize * kSizes[i] / 12;
        PreFontConv[i] = defFontSize * kPreSizes[i] / 12;
    }
}

int ScreenPixelsPerInch() {
    static const int ppi = [] {
        HDC dc = GetDC(nullptr);
        const int value = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) ReleaseDC(nullptr, dc);
        return value > 0 ? value : 96;
    }();
    return ppi;
}

namespace {

const std::array<std::wstring, kPropCount> kPropNames = {
    L"font-family", L"font-size", L"font-style", L"font-weight", L"text-align", L"text-decoration",
    L"letter-spacing", L"color", L"background-color", L"margin-top", L"margin-right", L"margin-bottom",
    L"margin-left", L"min-height", L"min-width", L"max-height", L"max-width", L"box-sizing", L"padding-top",
    L"padding-right", L"padding-bottom", L"padding-left", L"border-top-width", L"border-right-width",
    L"border-bottom-width", L"border-left-width", L"border-top-color", L"border-right-color",
    L"border-bottom-color", L"border-left-color", L"border-top-style", L"border-right-style",
    L"border-bottom-style", L"border-left-style", L"width", L"height", L"top", L"bottom", L"right", L"left",
    L"visibility", L"line-height", L"background-image", L"background-position", L"background-repeat",
    L"background-attachment", L"vertical-align", L"position", L"z-index", L"list-style-type",
    L"list-style-image", L"float", L"clear", L"text-indent", L"page-break-before", L"page-break-after",
    L"page-break-inside", L"text-transform", L"word-wrap", L"font-variant", L"border-collapse", L"overflow",
    L"display", L"empty-cells", L"caption-side",
};

template <size_t N>
std::optional<int> IndexIn(const wchar_t* const (&names)[N], std::wstring_view text) {
    for (size_t i = 0; i < N; ++i)
        if (text == names[i]) return static_cast<int>(i);
    return std::nullopt;
}

template <class T, size_t N>
std::optional<T> Lookup(const wchar_t* const (&names)[N], std::wstring_view text) {
    if (const auto i = IndexIn(names, text)) return static_cast<T>(*i);
    return std::nullopt;
}

constexpr const wchar_t* kBoxSizings[] = {L"content-box", L"border-box"};
constexpr const wchar_t* kBorderStyles[] = {L"none",   L"solid",  L"inset",  L"outset", L"groove",
                                            L"ridge",  L"dashed", L"dotted", L"double"};
constexpr const wchar_t* kDisplays[] = {L"", L"block", L"inline", L"inline-block", L"list-item", L"run-in", L"none"};
constexpr const wchar_t* kListStyles[] = {L"blank", L"circle", L"decimal", L"disc", L"lower-alpha",
                                          L"lower-roman", L"none", L"square", L"upper-alpha", L"upper-roman"};
constexpr const wchar_t* kMediaTypes[] = {L"all",        L"braille", L"embossed", L"handheld", L"print",
                                          L"projection", L"screen",  L"speech",   L"tty",      L"tv"};

constexpr double kInchPerCm = 0.3937007874015748;

int TruncateToInt(double value) {
    if (!(value == value)) return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

bool IsSpaceOrBreak(wchar_t c) { return c == L' ' || c == L'\r' || c == L'\n' || c == L'\f'; }

// The length of the leading decimal number: sign, digits, fraction. An
// exponent is never read, so "1.5em" and "2ex" end their numbers at the "e".
size_t NumberLength(std::wstring_view text) {
    size_t i = (!text.empty() && (text[0] == L'-' || text[0] == L'+')) ? 1 : 0;
    size_t digits = 0;
    for (; i < text.size() && iswdigit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == L'.')
        for (++i; i < text.size() && iswdigit(text[i]); ++i) ++digits;
    return digits ? i : 0;
}

constexpr const wchar_t* kUnits[] = {L"", L"%", L"px", L"pt", L"pc", L"in", L"cm", L"mm", L"em", L"ex"};
constexpr const wchar_t* kReadFunctions[] = {L"url", L"rgb", L"rgba", L"hsl", L"hsla"};

bool IsIdentChar(wchar_t c) { return iswalnum(c) || c == L'-' || c == L'_'; }
bool StartsToken(wchar_t before) {
    return before == L',' || before == L'/' || before == L'(' || IsSpaceOrBreak(before);
}

// The end of the quoted text that starts at At.
size_t QuotedEnd(std::wstring_view text, size_t at) {
    const size_t close = text.find(text[at], at + 1);
    return close == std::wstring_view::npos ? text.size() : close + 1;
}

}  // namespace

bool IsKnownUnit(std::wstring_view unit) { return IndexIn(kUnits, unit).has_value(); }

bool IsReadableValue(std::wstring_view value, bool checkUnits) {
    for (size_t i = 0; i < value.size();) {
        const wchar_t c = value[i];
        if (c == L'"' || c == L'\'') {
            i = QuotedEnd(value, i);
            continue;
        }
        if (i > 0 && !StartsToken(value[i - 1])) {
            ++i;
            continue;
        }
        if (const size_t number = NumberLength(value.substr(i)); number > 0) {
            size_t end = i + number;
            if (end < value.size() && value[end] == L'%') ++end;
            else
                while (end < value.size() && IsIdentChar(value[end])) ++end;
            if (checkUnits && !IsKnownUnit(value.substr(i + number, end - i - number))) return false;
            i = end;
            continue;
        }
        size_t end = i;
        while (end < value.size() && IsIdentChar(value[end])) ++end;
        if (end < value.size() && end > i && value[end] == L'(') {
            const std::wstring_view name = value.substr(i, end - i);
            if (!IndexIn(kReadFunctions, name)) return false;
            // An address is taken as it stands.
            if (name == L"url") end = std::min(value.find(L')', end), value.size());
        }
        i = std::max(end, i + 1);
    }
    return true;
}

std::optional<TPropIndex> LookupPropName(std::wstring_view name) {
    for (int i = 0; i < kPropCount; ++i)
        if (kPropNames[i] == name) return static_cast<TPropIndex>(i);
    return std::nullopt;
}

const std::wstring& PropName(TPropIndex index) { return kPropNames[index]; }

std::optional<TBoxSizingKind> LookupBoxSizing(std::wstring_view text) {
    return Lookup<TBoxSizingKind>(kBoxSizings, text);
}
std::optional<TBorderLineStyle> LookupBorderStyle(std::wstring_view text) {
    return Lookup<TBorderLineStyle>(kBorderStyles, text);
}
std::optional<TMediaKind> LookupMediaType(std::wstring_view text) { return Lookup<TMediaKind>(kMediaTypes, text); }

bool MediaForScreen(std::wstring_view media) {
    const std::wstring trimmed = Trim(media);
    return trimmed.empty() || trimmed.find(L"screen") != std::wstring::npos || trimmed.find(L"all") != std::wstring::npos;
}

TPropDisplay LookupDisplay(std::wstring_view text) {
    if (text.empty()) return pdUnassigned;
    return Lookup<TPropDisplay>(kDisplays, text).value_or(pdUnassigned);
}

TListStyleKind LookupListStyle(std::wstring_view text) {
    return Lookup<TListStyleKind>(kListStyles, text).value_or(lbBlank);
}

bool SplitNumberUnit(std::wstring_view text, double& value, std::wstring& unit) {
    const size_t length = NumberLength(text);
    if (length == 0) return false;
    value = std::wcstod(std::wstring(text.substr(0, length)).c_str(), nullptr);
    unit = Trim(text.substr(length));
    return true;
}

int ParseLength(std::wstring_view text, bool relative, int base, int emSize, int exSize, int defaultValue) {
    double v = 0;
    std::wstring unit;
    if (!SplitNumberUnit(text, v, unit)) return defaultValue;
    const double ppi = ScreenPixelsPerInch();
    double px = 0;
    if (unit.empty())
        px = relative ? v * base : v;
    else if (unit == L"%")
        px = base * v / 100;
    else if (unit == L"in")
        px = v * ppi;
    else if (unit == L"cm")
        px = v * kInchPerCm * ppi;
    else if (unit == L"mm")
        px = v * kInchPerCm / 10 * ppi;
    else if (unit == L"pt")
        px = v * ppi / 72;
    else if (unit == L"px")
        px = v;
    else if (unit == L"pc")
        px = v * ppi / 6;
    else if (unit == L"em")
        px = emSize * v;
    else if (unit == L"ex")
        px = exSize * v;
    else
        return defaultValue;
    return TruncateToInt(px);
}

double ParseFontSize(std::wstring_view text, bool quirksLayout, double base) {
    double v = 0;
    std::wstring unit;
    if (SplitNumberUnit(text, v, unit)) {
        const double ppi = ScreenPixelsPerInch();
        if (unit == L"in") return v * 72;
        if (unit == L"cm") return v * 72 * kInchPerCm;
        if (unit == L"mm") return v * 72 * kInchPerCm / 10;
        if (unit == L"pt") return v;
        if (unit == L"px" || unit.empty()) return v * 72 / ppi;
        if (unit == L"pc") return v * 12;
        if (unit == L"em") return base * v;
        if (unit == L"ex") return base * v * 0.5;
        if (unit == L"%") return base * v * 0.01;
        return DefaultFontSize;
    }
    if (text == L"smaller") return StepFontSize(-1, base);
    if (text == L"larger") return StepFontSize(+1, base);
    static constexpr const wchar_t* kKeywords[] = {L"xx-small", L"x-small", L"small",   L"medium",
                                                   L"large",    L"x-large", L"xx-large"};
    if (const auto i = IndexIn(kKeywords, text)) return FontConv[std::min(*i + 1 + (quirksLayout ? 1 : 0), 7)];
    return DefaultFontSize;
}

double StepFontSize(int step, double size) {
    auto distance = [&](int i) { return std::fabs(FontConv[i] - size); };
    int b = 4;
    while (b > 1 && distance(b - 1) <= distance(b)) --b;
    while (b < 7 && distance(b + 1) < distance(b)) ++b;
    int n = b + step;
    if (n < 1) {
        b += 1 - n;
        n = 1;
    } else if (n > 7) {
        b -= n - 7;
        n = 7;
    }
    return n == b ? size : size * FontConv[n] / FontConv[b];
}

std::wstring ExtractUrl(const TPropValue& value) {
    if (!value.IsText()) return {};
    const std::wstring& text = value.Text();
    size_t i = text.find(L"url(");
    if (i == std::wstring::npos) return {};
    for (i += 4; i < text.size() && IsSpaceOrBreak(text[i]);) ++i;
    if (i < text.size() && (text[i] == L'"' || text[i] == L'\'')) {
        const size_t close = text.find(text[i], i + 1);
        return text.substr(i + 1, close == std::wstring::npos ? std::wstring::npos : close - i - 1);
    }
    const size_t start = i;
    for (int depth = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (depth == 0 && IsSpaceOrBreak(c)) break;
        if (c == L'(') {
            ++depth;
        } else if (c == L')') {
            if (depth == 0) break;
            --depth;
        }
    }
    return text.substr(start, i - start);
}

}  // namespace kf
