#include "html/BoxValues.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "html/StyleColors.h"
#include "html/StyleProperties.h"
#include "html/StyleValues.h"

namespace kf {
namespace {

bool IsBorderColor(int i) { return i >= piBorderTopColor && i <= piBorderLeftColor; }
bool IsBorderStyle(int i) { return i >= piBorderTopStyle && i <= piBorderLeftStyle; }

bool IsSetOrdinal(const TPropValue& v) { return v.IsOrdinal() && v.Ordinal() != UnsetValue; }

// A text as a length with TextDefault, an ordinal other than UnsetValue as
// itself, anything else Otherwise.
int Length(const TPropValue& v, int base, int em, int ex, int textDefault, int otherwise) {
    if (v.IsText()) return ParseLength(v.Text(), false, base, em, ex, textDefault);
    return IsSetOrdinal(v) ? v.Ordinal() : otherwise;
}

void ConvertBorderWidth(const TVMarginArray& vm, int i, int em, int ex, int defaultWidth, TMarginArray& m) {
    const TPropValue& v = vm[i];
    if (vm[i + (piBorderTopStyle - piBorderTopWidth)].AsInteger(bdsNone) == bdsNone)
        m[i] = 0;
    else if (v.IsText(L"thin"))
        m[i] = 2;
    else if (v.IsText(L"medium"))
        m[i] = 4;
    else if (v.IsText(L"thick"))
        m[i] = 6;
    else if (v.IsText())
        m[i] = ParseLength(v.Text(), false, em, em, ex, defaultWidth);
    else if (v.IsOrdinal())
        m[i] = v.Ordinal() == UnsetValue ? defaultWidth : v.Ordinal();
}

int ConvertVerticalMargin(const TPropValue& v, int base, int em, int ex, bool& paragraphDefault) {
    paragraphDefault = v.IsOrdinal(AutoParagraphValue);
    if (paragraphDefault) return 14;
    return Length(v, base, em, ex, 0, 0);
}

}  // namespace

bool IsUnsetVariant(const TPropValue& value) { return value.IsOrdinal(UnsetValue); }

int ConvertLengthVariant(const TPropValue& value, bool relative, int base, int emSize, int exSize, int defaultValue) {
    if (value.IsText()) return ParseLength(value.Text(), relative, base, emSize, exSize, defaultValue);
    return IsSetOrdinal(value) ? value.Ordinal() : defaultValue;
}

void TProperties::CopyBoxValues(TVMarginArray& vm, bool useTextColour) const {
    for (int i = kFirstBoxProp; i <= kLastBoxProp; ++i) {
        const TPropValue& v = Props[i];
        if (IsBorderColor(i)) {
            TColor ignored;
            // An integer colour is one unless it is a marker (all negative).
            const bool color = v.IsOrdinal() ? v.Ordinal() >= 0 : v.IsText() && ParseColor(v.Text(), false, ignored);
            vm[i] = color ? v : useTextColour ? Props[piColor] : TPropValue(UnsetValue);
        } else if (IsBorderStyle(i)) {
            TBorderLineStyle style;
            vm[i] = ReadBorderStyle(static_cast<TPropIndex>(i), style) ? static_cast<int32_t>(style)
                                                                     : vm[i].AsInteger(bdsNone);
        } else {
            vm[i] = v;
        }
    }
}

void ConvertBoxValues(const TVMarginArray& vm, int baseWidth, int baseHeight, int em, int ex, int defaultBorderWidth,
                      int& autoCount, TMarginArray& m) {
    autoCount = 0;
    for (int i = kFirstBoxProp; i <= kLastBoxProp; ++i) {
        const TPropValue& v = vm[i];
        const int base = i == piHeight || i == piTop ? baseHeight : baseWidth;
        if (i == piBackgroundColor || IsBorderColor(i)) {
            m[i] = v.IsPresent() && !IsUnsetVariant(v) ? v.AsInteger(clNone) : clNone;
        } else if (i == piMarginTop || i == piMarginBottom) {
            // ConvertVerticalMargins does these.
        } else if (i == piMarginRight || i == piMarginLeft) {
            if (v.IsText(L"auto")) {
                m[i] = AutoValue;
                ++autoCount;
            } else {
                m[i] = Length(v, base, em, ex, 0, 0);
            }
        } else if (i == piMinHeight || i == piMaxHeight || i == piHeight) {
            m[i] = Length(v, base, em, ex, 0, 0);
            // A percentage height is of the content box.
            if (v.IsText() && v.Text().find(L'%') != std::wstring::npos)
                m[i] -= m[piBorderTopWidth] + m[piBorderBottomWidth] + m[piPaddingTop] + m[piPaddingBottom];
        } else if (i == piMinWidth || i == piMaxWidth) {
            m[i] = Length(v, base, em, ex, AutoValue, 0);
        } else if (i == piBoxSizing) {
            m[i] = LookupBoxSizing(v.AsText()).value_or(bxContentBox);
        } else if (i >= piBorderTopWidth && i <= piBorderLeftWidth) {
            ConvertBorderWidth(vm, i, em, ex, defaultBorderWidth, m);
        } else if (i == piWidth) {
            m[i] = Length(v, base, em, ex, AutoValue, AutoValue);
            if (m[i] == AutoValue) ++autoCount;
        } else if (i >= piTop) {
            m[i] = Length(v, base, em, ex, AutoValue, AutoValue);
        } else {  // paddings, border styles
            m[i] = Length(v, base, em, ex, 0, 0);
        }
    }
}

void ConvertVerticalMargins(const TVMarginArray& vm, int base, int em, int ex, TMarginArray& m, bool& topAuto,
                            bool& bottomAuto) {
    m[piMarginTop] = ConvertVerticalMargin(vm[piMarginTop], base, em, ex, topAuto);
    m[piMarginBottom] = ConvertVerticalMargin(vm[piMarginBottom], base, em, ex, bottomAuto);
}

void ConvertInlineBoxValues(const TVMarginArray& vm, int base, int em, int ex, TMarginArray& m) {
    for (int i = piMarginTop; i <= piMaxWidth; ++i) m[i] = Length(vm[i], base, em, ex, 0, UnsetValue);
    for (int i = piBorderTopWidth; i <= piBorderLeftWidth; ++i) ConvertBorderWidth(vm, i, em, ex, 4, m);
    for (int i : {piWidth, piHeight}) m[i] = Length(vm[i], base, em, ex, AutoValue, UnsetValue);
}

TMarginArray InlineBoxStyle(const TProperties& props) {
    TVMarginArray vm;
    props.CopyBoxValues(vm, true);
    int autoCount = 0;
    TMarginArray m;
    ConvertBoxValues(vm, 200, 200, props.EmSize, props.ExSize, 0, autoCount, m);
    return m;
}

void ConvertPaddingValues(const TVMarginArray& vm, int em, int ex, TMarginArray& m) {
    for (int i = piPaddingTop; i <= piPaddingLeft; ++i) m[i] = Length(vm[i], -100, em, ex, 0, -1);
}

void ClampWidthLimits(TMarginArray& m, int& minWidthOut, int& maxWidthOut, bool skip) {
    if (skip) return;
    if (m[piMaxWidth] > 0) {
        maxWidthOut = m[piMaxWidth];
        m[piWidth] = std::min(m[piWidth], m[piMaxWidth]);
    }
    if (m[piMinWidth] > 0) {
        m[piWidth] = std::max(m[piWidth], m[piMinWidth]);
        minWidthOut = m[piWidth];
    }
}

void ApplyBoxLimits(TMarginArray& m, bool forceBorderBox) {
    if (!forceBorderBox) {
        if (m[piWidth] >= 0) {
            if (m[piMaxWidth] > 0) m[piWidth] = std::min(m[piWidth], m[piMaxWidth]);
            if (m[piMinWidth] > 0) m[piWidth] = std::max(m[piWidth], m[piMinWidth]);
        }
        if (m[piMaxHeight] > 0) m[piHeight] = std::min(m[piHeight], m[piMaxHeight]);
        if (m[piMinHeight] > 0) m[piHeight] = std::max(m[piHeight], m[piMinHeight]);
        if (m[piBoxSizing] != bxBorderBox) return;
    }
    SubtractBorderBox(m);
}

void SubtractBorderBox(TMarginArray& m) {
    if (m[piWidth] >= 0)
        m[piWidth] -= m[piBorderLeftWidth] + m[piBorderRightWidth] + m[piPaddingLeft] + m[piPaddingRight];
    if (m[piHeight] >= 0)
        m[piHeight] -= m[piBorderTopWidth] + m[piBorderBottomWidth] + m[piPaddingTop] + m[piPaddingBottom];
}

void TProperties::ReadBackgroundPlacement(int emSize, int exSize, TBackgroundPlacement& p) const {
    p = {};
    const TPropValue& position = Props[piBackgroundPosition];
    if (position.IsText()) {
        const std::wstring text = Trim(position.Text());
        std::vector<std::wstring> tokens{text};
        if (const size_t space = text.find(L' '); space != std::wstring::npos)
            tokens = {text.substr(0, space), Trim(text.substr(space + 1)).substr(0, 255)};
        // The axis a token is for: 1 horizontal, otherwise vertical; "top" or
        // "bottom" first makes the next token the horizontal one.
        int a = 1;
        for (const std::wstring& token : tokens) {
            auto kind = [&]() -> TBgPlaceKind& { return a == 1 ? p.XKind : p.YKind; };
            kind() = bgpLength;
            if (token == L"center") kind() = bgpCenter;
            if (token.find(L'%') != std::wstring::npos) kind() = bgpPercent;
            if (token == L"left" || token == L"right") {
                if (a == 2) {
                    p.YKind = p.XKind;
                    p.YValue = p.XValue;
                }
                p.XKind = token == L"left" ? bgpLeft : bgpRight;
            }
            if (token == L"top" || token == L"bottom") {
                p.YKind = token == L"top" ? bgpTop : bgpBottom;
                if (a == 1) a = 0;
            }
            if (kind() == bgpPercent || kind() == bgpLength)
                (a == 1 ? p.XValue : p.YValue) = ParseLength(token, false, 100, emSize, exSize, 0);
            ++a;
        }
        if (tokens.size() == 1) (a == 2 ? p.YKind : p.XKind) = bgpCenter;
    }
    const std::wstring repeat = Trim(Props[piBackgroundRepeat].AsText());
    p.XRepeat = repeat != L"no-repeat" && repeat != L"repeat-y";
    p.YRepeat = repeat != L"no-repeat" && repeat != L"repeat-x";
    p.XFixed = p.YFixed = Trim(Props[piBackgroundAttachment].AsText()) == L"fixed";
}

int BackgroundOffset(TBgPlaceKind kind, int value, int extent) {
    switch (kind) {
    case bgpCenter: return extent / 2;
    case bgpBottom: case bgpRight: return extent;
    case bgpPercent: return static_cast<int>(static_cast<long long>(value) * extent / 100);
    case bgpLength: return value;
    default: return 0;
    }
}

void TileStart(bool repeat, int lo, int hi, int imageSize, int& pos, int& endPos) {
    if (repeat && imageSize > 0) {
        const int d = lo - pos;
        if (d >= imageSize) pos = lo - d % imageSize;
        if (d < 0) pos = lo - imageSize + (-d) % imageSize;
        endPos = hi;
    } else {
        endPos = lo < pos + imageSize && pos < hi ? pos + 1 : pos;
    }
}

void PlaceBackground(const TBackgroundPlacement& p, const RECT& area, int xOffset, int yOffset, int boxWidth,
                     int boxHeight, int imageWidth, int imageHeight, int& x, int& y, int& xEnd, int& yEnd) {
    x = BackgroundOffset(p.XKind, p.XValue, boxWidth - imageWidth) - xOffset;
    TileStart(p.XRepeat, area.left, area.right, imageWidth, x, xEnd);
    y = BackgroundOffset(p.YKind, p.YValue, boxHeight - imageHeight) - yOffset;
    TileStart(p.YRepeat, area.top, area.bottom, imageHeight, y, yEnd);
}

}  // namespace kf
