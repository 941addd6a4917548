// Declarations as the style layer stores them: shorthand properties split
// into the properties the viewer knows, addresses of a linked sheet made
// absolute.
#include <algorithm>
#include <array>
#include <optional>

#include "engine/core/Text.h"
#include "html/HtmlFonts.h"
#include "html/StyleColors.h"
#include "html/StyleGrammar.h"
#include "html/StylePars.h"
#include "html/StyleValues.h"
#include "html/UrlResolution.h"

namespace kf {
namespace {

enum TShorthand {
    shMargin, shPadding, shBorderWidth, shBorder, shBorderTop, shBorderRight, shBorderBottom, shBorderLeft, shFont,
    shBackground, shListStyle, shBorderColor, shBorderStyle,
};
constexpr const wchar_t* kShorthands[] = {L"margin",       L"padding",       L"border-width", L"border",
                                          L"border-top",   L"border-right",  L"border-bottom", L"border-left",
                                          L"font",         L"background",    L"list-style",   L"border-color",
                                          L"border-style"};
constexpr const wchar_t* kSides[] = {L"top", L"right", L"bottom", L"left"};
constexpr const wchar_t* kBorderStyleWords[] = {L"none",   L"solid", L"dashed", L"dotted", L"double",
                                                L"groove", L"inset", L"outset", L"ridge"};
constexpr const wchar_t* kFontWords[] = {L"italic",   L"oblique", L"normal", L"bolder", L"lighter", L"bold",
                                         L"small-caps", L"larger", L"smaller", L"xx-small", L"x-small", L"small",
                                         L"medium",   L"large",   L"x-large", L"xx-large"};
// Tokens a shorthand reads at most.
constexpr size_t kMaxTokens = 7;

template <size_t N>
std::optional<int> WordIndex(const wchar_t* const (&words)[N], std::wstring_view word) {
    for (size_t i = 0; i < N; ++i)
        if (word == words[i]) return static_cast<int>(i);
    return std::nullopt;
}

// Lower case, but the address inside "url(...)" keeps its case: servers
// tell "A.png" from "a.png".
std::wstring LowerCaseOutsideUrls(const std::wstring& text) {
    std::wstring lower = LowerCase(text);
    for (size_t at = lower.find(L"url("); at != std::wstring::npos; at = lower.find(L"url(", at + 4)) {
        const size_t close = lower.find(L')', at);
        const size_t end = close == std::wstring::npos ? lower.size() : close;
        std::copy(text.begin() + static_cast<ptrdiff_t>(at + 4), text.begin() + static_cast<ptrdiff_t>(end),
                  lower.begin() + static_cast<ptrdiff_t>(at + 4));
    }
    return lower;
}

// Tokens at spaces ("a, b" stays one token "a,b"); a token that starts
// with a quote runs to the matching quote; "12px/1.5" gives "12px" and "/1.5".
std::vector<std::wstring> SplitShorthandValues(std::wstring_view value, size_t max = kMaxTokens) {
    std::wstring text;
    for (wchar_t c : Trim(value)) {
        if (c == L' ' && (text.ends_with(L' ') || text.ends_with(L','))) continue;
        if (c == L',' && text.ends_with(L' ')) text.pop_back();
        text += c;
    }
    std::vector<std::wstring> tokens;
    for (size_t i = 0; i < text.size() && tokens.size() < max;) {
        size_t end = text.find(L' ', i);
        if (text[i] == L'"' || text[i] == L'\'') {
            const size_t close = text.find(text[i], i + 1);
            end = close == std::wstring::npos ? std::wstring::npos : close + 1;
        }
        end = std::min(end, text.size());
        std::wstring token = text.substr(i, end - i);
        const size_t slash = token.find(L'/', 1);
        if (slash != std::wstring::npos && token[0] != L'"' && token[0] != L'\'') {
            tokens.push_back(token.substr(0, slash));
            token.erase(0, slash);
        }
        if (tokens.size() < max) tokens.push_back(token);
        i = end + 1;
    }
    return tokens;
}

// The colour and address functions of Value, taken out of it.
std::vector<std::wstring> ExtractFunctions(std::wstring& value) {
    std::vector<std::wstring> functions;
    while (functions.size() < kMaxTokens) {
        size_t at = std::wstring::npos;
        for (const wchar_t* name : {L"url(", L"rgb(", L"rgba(", L"hsla(", L"hsl("})
            if ((at = value.find(name)) != std::wstring::npos) break;
        if (at == std::wstring::npos) break;
        const size_t close = value.find(L')', at);
        const size_t end = close == std::wstring::npos ? value.size() : close + 1;
        functions.push_back(value.substr(at, end - at));
        value.erase(at, end - at);
    }
    return functions;
}

bool IsColor(const std::wstring& text) {
    TColor ignored;
    return ParseColor(text, true, ignored);
}

std::wstring SideProperty(const wchar_t* prefix, int side, const wchar_t* suffix) {
    return std::wstring(prefix) + kSides[side] + suffix;
}

}  // namespace

// "!important" is taken off the value and marks the declaration's
// properties, which the cascade then ranks above normal ones.
void THtmlStyleParser::ProcessDeclaration(const std::wstring& propName, const std::wstring& rawValue) {
    std::wstring raw = LowerCaseOutsideUrls(Trim(rawValue));
    Important = false;
    if (const size_t bang = raw.rfind(L'!'); bang != std::wstring::npos && Trim(raw.substr(bang + 1)) == L"important") {
        raw = Trim(raw.substr(0, bang));
        Important = true;
    }
    // A colour may be hex digits without their "#", which read like a number.
    if (!IsReadableValue(raw, !propName.ends_with(L"color")) || !IsAcceptedValue(propName, raw)) return;
    const std::wstring value = Unquote(raw);
    if (const auto shorthand = WordIndex(kShorthands, propName)) {
        ExpandShorthand(*shorthand, propName, raw, value);
        return;
    }
    ProcessProperty(propName, value.find(L"url(") != std::wstring::npos ? ImageValue(value) : value);
}

void THtmlStyleParser::ExpandShorthand(int index, const std::wstring& prop, const std::wstring& value,
                                       const std::wstring& unquoted) {
    switch (index) {
    case shBorder: case shBorderTop: case shBorderRight: case shBorderBottom: case shBorderLeft:
        return ExpandBorder(prop, value);
    case shFont:
        return ExpandFont(unquoted);
    case shBackground:
        return ExpandBackground(value);
    case shListStyle:
        return ExpandListStyle(value);
    default:
        return ExpandBoxSides(index, value);
    }
}

void THtmlStyleParser::ExpandBoxSides(int index, const std::wstring& value) {
    const std::vector<std::wstring> t = SplitShorthandValues(value, 4);
    if (t.empty()) return;
    // top, right, bottom, left from one to four values, as CSS reads them
    const std::wstring& right = t.size() > 1 ? t[1] : t[0];
    const std::array<std::wstring, 4> sides = {t[0], right, t.size() > 2 ? t[2] : t[0], t.size() > 3 ? t[3] : right};
    for (int side = 0; side < 4; ++side) {
        switch (index) {
        case shMargin: ProcessProperty(SideProperty(L"margin-", side, L""), sides[side]); break;
        case shPadding: ProcessProperty(SideProperty(L"padding-", side, L""), sides[side]); break;
        case shBorderWidth: ProcessProperty(SideProperty(L"border-", side, L"-width"), sides[side]); break;
        case shBorderColor: ProcessProperty(SideProperty(L"border-", side, L"-color"), sides[side]); break;
        default: ProcessProperty(SideProperty(L"border-", side, L"-style"), sides[side]); break;
        }
    }
}

void THtmlStyleParser::ExpandBorder(const std::wstring& prop, const std::wstring& value) {
    std::wstring width = L"medium", style = L"none", color;
    std::wstring rest = value;
    for (const std::wstring& function : ExtractFunctions(rest))
        if (IsColor(function)) color = function;
    for (const std::wstring& token : SplitShorthandValues(rest)) {
        if (IsColor(token))
            color = token;
        else if (WordIndex(kBorderStyleWords, token))
            style = token;
        else
            width = token;
    }
    for (int side = 0; side < 4; ++side) {
        const std::wstring name = SideProperty(L"border-", side, L"");
        if (prop != L"border" && prop != name) continue;
        if (!color.empty()) ProcessProperty(name + L"-color", color);
        ProcessProperty(name + L"-width", width);
        ProcessProperty(name + L"-style", style);
    }
}

void THtmlStyleParser::ExpandFont(const std::wstring& value) {
    std::wstring style = L"normal", variant = L"normal", weight = L"normal", lineHeight = L"normal";
    std::wstring size = QuirksLayout ? L"small" : L"medium", family;
    for (const std::wstring& token : SplitShorthandValues(value)) {
        if (token.empty()) {
            continue;
        } else if (token.starts_with(L'/')) {
            lineHeight = token.substr(1);
        } else if (token[0] >= L'0' && token[0] <= L'9') {
            // A bare number of 100 or more is a weight, which the shorthand drops.
            if (TPropValue(token).AsInteger(-1) < 100) size = token;
        } else if (const auto word = WordIndex(kFontWords, token)) {
            if (*word <= 1) style = token;
            else if (*word <= 5) weight = token;
            else if (*word == 6) variant = token;
            else size = token;
        } else {
            family = token;
        }
    }
    ProcessProperty(L"font-style", style);
    ProcessProperty(L"font-variant", variant);
    ProcessProperty(L"font-weight", weight);
    ProcessProperty(L"font-size", size);
    ProcessProperty(L"line-height", lineHeight);
    if (!family.empty()) ProcessProperty(L"font-family", family);
}

void THtmlStyleParser::ExpandBackground(const std::wstring& value) {
    std::wstring color = L"transparent", image = L"none";
    std::wstring rest = value;
    for (const std::wstring& function : ExtractFunctions(rest)) {
        if (function.starts_with(L"url("))
            image = ImageValue(function);
        else if (IsColor(function))
            color = function;
    }
    std::vector<std::wstring> tokens;
    for (const std::wstring& token : SplitShorthandValues(rest)) {
        if (IsColor(token))
            color = token;
        else if (token == L"none")
            image = token;
        else
            tokens.push_back(token);
    }
    ProcessProperty(L"background-color", color);
    ProcessProperty(L"background-image", image);
    std::vector<std::wstring> position;
    for (const std::wstring& token : tokens) {
        if (token.find(L"repeat") != std::wstring::npos)
            ProcessProperty(L"background-repeat", token);
        else if (token == L"fixed" || token == L"scroll")
            ProcessProperty(L"background-attachment", token);
        else
            position.push_back(token);
    }
    // The last two of what is left, each followed by a space.
    if (position.size() > 2) position.erase(position.begin(), position.end() - 2);
    if (!position.empty()) {
        std::wstring text;
        for (const std::wstring& token : position) text += token + L" ";
        ProcessProperty(L"background-position", text);
    }
}

void THtmlStyleParser::ExpandListStyle(const std::wstring& value) {
    std::wstring type = L"disc", position = QuirksLayout ? L"inside" : L"outside", image = L"none";
    for (const std::wstring& token : SplitShorthandValues(value)) {
        if (token.find(L"url(") != std::wstring::npos)
            image = ImageValue(token);
        else if (token == L"inside" || token == L"outside")
            position = token;
        else if (!token.empty())
            type = token;
    }
    ProcessProperty(L"list-style-type", type);
    ProcessProperty(L"list-style-position", position);
    ProcessProperty(L"list-style-image", image);
}

std::wstring THtmlStyleParser::ImageValue(const std::wstring& value) const {
    return LinkPath.empty() ? value : MakeAbsoluteUrl(value);
}

std::wstring THtmlStyleParser::MakeAbsoluteUrl(const std::wstring& value) const {
    std::wstring url = ExtractUrl(value);
    if (const size_t scheme = LinkPath.find(L"://"); scheme != std::wstring::npos) {
        // The sheet's folder: up to its last "/" after the host.
        const size_t slash = LinkPath.rfind(L'/');
        const std::wstring folder = slash > scheme + 2 ? LinkPath.substr(0, slash + 1) : LinkPath + L"/";
        if (!IsAbsoluteURL(url)) url = JoinURL(folder, url);
    } else {
        url = URLToDosPath(url);
        const bool rooted = (url.size() > 1 && url[1] == L':') || url.starts_with(L"\\\\");
        if (!rooted) url = JoinDosPath(LinkPath, url);
    }
    return L"url(\"" + url + L"\")";
}

}  // namespace kf
