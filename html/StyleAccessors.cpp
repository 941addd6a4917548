// Single properties decoded for layout and drawing.
#include <cmath>

#include "html/StyleProperties.h"
#include "html/StyleValues.h"

namespace kf {
namespace {

struct TKeyword {
    const wchar_t* Text;
    int Value;
};

template <size_t N>
bool FindKeyword(const TPropValue& value, const TKeyword (&table)[N], int& result) {
    if (!value.IsText()) return false;
    for (const TKeyword& k : table)
        if (value.Text() == k.Text) {
            result = k.Value;
            return true;
        }
    return false;
}

constexpr TPropIndex kBorderStyleProps[] = {piBorderTopStyle, piBorderRightStyle, piBorderBottomStyle,
                                           piBorderLeftStyle};
constexpr TPropIndex kBorderWidths[] = {piBorderTopWidth, piBorderRightWidth, piBorderBottomWidth, piBorderLeftWidth};

}  // namespace

bool TProperties::ReadBackgroundImage(std::wstring& url) const {
    const TPropValue& v = Props[piBackgroundImage];
    if (!v.IsText()) return false;
    url = v.Text() == L"none" ? L"" : ExtractUrl(v);
    return v.Text() == L"none" || !url.empty();
}

std::wstring TProperties::ReadListStyleImage() const { return ExtractUrl(Props[piListStyleImage]); }

bool TProperties::ReadVerticalAlign(TAlignKind& align) const {
    static constexpr TKeyword kTable[] = {{L"top", ATop},       {L"text-top", ATop}, {L"middle", AMiddle},
                                          {L"baseline", ABaseline}, {L"bottom", ABottom}, {L"sub", ASub},
                                          {L"super", ASuper}};
    int v = 0;
    if (!FindKeyword(Props[piVerticalAlign], kTable, v)) return false;
    align = static_cast<TAlignKind>(v);
    return true;
}

bool TProperties::ReadFloat(TAlignKind& align) const {
    static constexpr TKeyword kTable[] = {{L"left", ALeft}, {L"right", ARight}, {L"none", ANone}};
    int v = 0;
    if (!FindKeyword(Props[piFloat], kTable, v)) return false;
    align = static_cast<TAlignKind>(v);
    return true;
}

bool TProperties::ReadClear(int& clear) {
    static constexpr TKeyword kTable[] = {{L"left", 1}, {L"right", 2}, {L"both", 3}, {L"none", 0}};
    TPropValue& v = Props[piClear];
    const bool found = FindKeyword(v, kTable, clear);
    if (v.IsText()) v = TPropValue();
    return found;
}

TPropDisplay TProperties::ReadDisplay() const {
    const TPropValue& v = Props[piDisplay];
    return v.IsText() ? LookupDisplay(v.Text()) : pdUnassigned;
}

TListStyleKind TProperties::ReadListStyleType() const {
    const TPropValue& v = Props[piListStyleType];
    return v.IsText() ? LookupListStyle(v.Text()) : lbBlank;
}

int TProperties::ReadPosition() const {
    static constexpr TKeyword kTable[] = {{L"absolute", 2}, {L"fixed", 3}, {L"relative", 1}};
    int v = 0;
    return FindKeyword(Props[piPosition], kTable, v) ? v : 0;
}

int TProperties::ReadVisibility() const { return Props[piVisibility].IsOrdinal(1) ? 1 : 2; }

int TProperties::ReadZIndex() const {
    const TPropValue& v = Props[piZIndex];
    return v.IsOrdinal() || v.IsText() ? v.AsInteger(0) : 0;
}

bool TProperties::HidesOverflow() const { return Props[piOverflow].IsText(L"hidden"); }
bool TProperties::CollapsesBorders() const { return Props[piBorderCollapse].IsText(L"collapse"); }
bool TProperties::ShowsEmptyCells() const { return !Props[piEmptyCells].IsText(L"hide"); }

bool TProperties::CaptionBelow() const { return Props[piCaptionSide].IsText(L"bottom"); }

void TProperties::ReadPageBreaks(bool& before, bool& after, bool& inside) const {
    before = Props[piPageBreakBefore].IsText(L"always");
    after = Props[piPageBreakAfter].IsText(L"always");
    inside = Props[piPageBreakInside].IsText(L"avoid");
}

int TProperties::ReadTextTransform() const {
    const TPropValue& v = Props[piTextTransform];
    return v.IsOrdinal() ? v.Ordinal() : 0;
}

std::wstring TProperties::ReadFontVariant() const {
    const TPropValue& v = Props[piFontVariant];
    return v.IsText() ? v.Text() : L"normal";
}

TColor TProperties::ReadBackgroundColor() const {
    const TPropValue& v = Props[piBackgroundColor];
    return IsSet[piBackgroundColor] && v.IsOrdinal() ? v.Ordinal() : clNone;
}

TColor TProperties::ReadOwnColor() const {
    const TPropValue& v = Props[piColor];
    return IsSet[piColor] && v.IsOrdinal() ? v.Ordinal() : clNone;
}

bool TProperties::ReadBorderStyle(TPropIndex side, TBorderLineStyle& style) const {
    const TPropValue& v = Props[side];
    if (v.IsText()) {
        const auto found = LookupBorderStyle(v.Text());
        if (found) style = *found;
        return found.has_value();
    }
    if (v.IsOrdinal() && v.Ordinal() >= bdsNone && v.Ordinal() <= bdsDouble) {
        style = static_cast<TBorderLineStyle>(v.Ordinal());
        return true;
    }
    return false;
}

bool TProperties::AnyBorderStyle() const {
    TBorderLineStyle style;
    for (TPropIndex side : kBorderStyleProps)
        if (ReadBorderStyle(side, style)) return true;
    return false;
}

bool TProperties::AnyVisibleBorder() const {
    TBorderLineStyle style;
    for (TPropIndex side : kBorderStyleProps)
        if (ReadBorderStyle(side, style) && style != bdsNone) return true;
    return false;
}

bool TProperties::AnyBorderWidth() const {
    for (TPropIndex side : kBorderWidths)
        if (Props[side].IsPresent() && !Props[side].IsOrdinal(UnsetValue)) return true;
    return false;
}

int TProperties::ReadLineHeight(int fontHeight) const {
    const TPropValue& v = Props[piLineHeight];
    if (!v.IsText()) return -1;
    double number = 0;
    std::wstring unit;
    if (SplitNumberUnit(v.Text(), number, unit) && unit.empty())
        return static_cast<int>(std::nearbyint(std::clamp(fontHeight * number, -1e9, 1e9)));
    return ParseLength(v.Text(), true, EmSize, EmSize, ExSize, -1);
}

int TProperties::ReadTextIndent(bool& isPercent) const {
    isPercent = false;
    const TPropValue& v = Props[piTextIndent];
    if (!v.IsText()) return 0;
    if (v.Text().find(L'%') != std::wstring::npos) {
        isPercent = true;
        return ParseLength(v.Text(), true, 100, EmSize, ExSize, 0);
    }
    // An ex counts as a whole em here.
    return ParseLength(v.Text(), false, 0, EmSize, EmSize, 0);
}

}  // namespace kf
