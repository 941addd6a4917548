#pragma once
// The vocabulary of the style layer: the 64 properties the viewer knows, the
// marker values stored in them, and the value a property holds.
#include <cstdint>
#include <string>
#include <variant>

#include "ui/Colors.h"

namespace kf {

// The order is fixed: layout indexes property arrays by these numbers and the
// box values cover piBackgroundColor .. piLeft.
enum TPropIndex : int {
    piFontFamily, piFontSize, piFontStyle, piFontWeight, piTextAlign, piTextDecoration, piLetterSpacing, piColor,
    piBackgroundColor, piMarginTop, piMarginRight, piMarginBottom, piMarginLeft, piMinHeight, piMinWidth,
    piMaxHeight, piMaxWidth, piBoxSizing, piPaddingTop, piPaddingRight, piPaddingBottom, piPaddingLeft,
    piBorderTopWidth, piBorderRightWidth, piBorderBottomWidth, piBorderLeftWidth, piBorderTopColor,
    piBorderRightColor, piBorderBottomColor, piBorderLeftColor, piBorderTopStyle, piBorderRightStyle,
    piBorderBottomStyle, piBorderLeftStyle, piWidth, piHeight, piTop, piBottom, piRight, piLeft, piVisibility,
    piLineHeight, piBackgroundImage, piBackgroundPosition, piBackgroundRepeat, piBackgroundAttachment,
    piVerticalAlign, piPosition, piZIndex, piListStyleType, piListStyleImage, piFloat, piClear, piTextIndent,
    piPageBreakBefore, piPageBreakAfter, piPageBreakInside, piTextTransform, piWordWrap, piFontVariant,
    piBorderCollapse, piOverflow, piDisplay, piEmptyCells, piCaptionSide,
};
inline constexpr int kPropCount = 65;
inline constexpr int kFirstBoxProp = piBackgroundColor, kLastBoxProp = piLeft;

inline constexpr int32_t UnsetValue = -12345678;  // box value not given
inline constexpr int32_t AutoValue = -12348765;
// The default vertical margin of paragraph-like elements (14 px, and the
// block treats it as collapsible).
inline constexpr int32_t AutoParagraphValue = -12348766;

enum TBoxSizingKind { bxContentBox, bxBorderBox };
enum TBorderLineStyle { bdsNone, bdsSolid, bdsInset, bdsOutset, bdsGroove, bdsRidge, bdsDashed, bdsDotted, bdsDouble };
enum TPropDisplay { pdUnassigned, pdBlock, pdInline, pdInlineBlock, pdListItem, pdRunIn, pdNone };
enum TListStyleKind {
    lbBlank, lbCircle, lbDecimal, lbDisc, lbLowerAlpha, lbLowerRoman, lbNone, lbSquare, lbUpperAlpha, lbUpperRoman,
};
enum TMediaKind { mtAll, mtBraille, mtEmbossed, mtHandheld, mtPrint, mtProjection, mtScreen, mtSpeech, mtTty, mtTv };
// Shared with the layout code.
enum TAlignKind { ANone, ATop, AMiddle, ABaseline, ABottom, ALeft, ARight, AJustify, ASub, ASuper };

// A property value: unassigned, an integer (colours, enumerations, pixels,
// the markers above), a double (font sizes in points) or a text as written.
class TPropValue {
public:
    TPropValue() = default;
    TPropValue(int32_t value) : value_(value) {}
    TPropValue(double value) : value_(value) {}
    TPropValue(std::wstring value) : value_(std::move(value)) {}
    TPropValue(const wchar_t* value) : value_(std::wstring(value)) {}

    bool IsPresent() const { return !std::holds_alternative<std::monostate>(value_); }
    bool IsOrdinal() const { return std::holds_alternative<int32_t>(value_); }
    bool IsNumeric() const { return IsOrdinal() || std::holds_alternative<double>(value_); }
    bool IsText() const { return std::holds_alternative<std::wstring>(value_); }
    bool IsOrdinal(int32_t value) const { return IsOrdinal() && Ordinal() == value; }
    bool IsText(std::wstring_view text) const { return IsText() && Text() == text; }

    int32_t Ordinal() const { return std::get<int32_t>(value_); }
    double Number() const { return IsOrdinal() ? Ordinal() : std::get<double>(value_); }
    const std::wstring& Text() const { return std::get<std::wstring>(value_); }
    // The value as a variant's text conversion gives it: empty when unassigned.
    std::wstring AsText() const;
    // An integer, a double truncated, or a text that is a whole decimal
    // number; Default otherwise.
    int32_t AsInteger(int32_t defaultValue) const;

    bool operator==(const TPropValue&) const = default;

private:
    std::variant<std::monostate, int32_t, double, std::wstring> value_;
};

}  // namespace kf
