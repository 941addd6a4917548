#pragma once
// The written values of style properties turned into numbers and keywords:
// lengths in pixels, font sizes in points, the number/unit split, the
// address inside "url(...)" and the name tables of the properties.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "html/StyleTypes.h"

namespace kf {

// The default font size in points; the style list's defaults set it.
extern double DefaultFontSize;
// The HTML font size steps 1..7 in points (index 0 unused), scaled to the
// viewer's default size by SetFontConversion.
extern std::array<double, 8> FontConv;
extern std::array<double, 8> PreFontConv;
void SetFontConversion(double defFontSize);

// The screen's pixels per inch, read once.
int ScreenPixelsPerInch();

std::optional<TPropIndex> LookupPropName(std::wstring_view name);
const std::wstring& PropName(TPropIndex index);
std::optional<TBoxSizingKind> LookupBoxSizing(std::wstring_view text);
std::optional<TBorderLineStyle> LookupBorderStyle(std::wstring_view text);
std::optional<TMediaKind> LookupMediaType(std::wstring_view text);
// Whether a MEDIA attribute or an @import's media list (lower-cased) takes
// in the screen: none given, or one naming "screen" or "all" (case counts).
// The viewer reads no sheet for other media.
bool MediaForScreen(std::wstring_view media);
TPropDisplay LookupDisplay(std::wstring_view text);
TListStyleKind LookupListStyle(std::wstring_view text);

// A leading decimal number and the trimmed unit after it ("1.5em": 1.5 and
// "em"); false when the text does not start with a number.
bool SplitNumberUnit(std::wstring_view text, double& value, std::wstring& unit);
// Whether the viewer reads numbers in Unit: "%", a length unit, or none.
bool IsKnownUnit(std::wstring_view unit);
// Whether a declared value is one the viewer can read: no function but
// url(), rgb(), rgba(), hsl() and hsla(), and, with CheckUnits, every number
// in a unit the viewer knows ("2rem", "calc(1em + 2px)" and "var(--x)" are
// not). A value it cannot read drops its declaration, which then leaves an
// earlier one standing, as in a browser.
bool IsReadableValue(std::wstring_view value, bool checkUnits);
// Pixels, truncated toward zero; Default for no number or an unknown unit.
// A bare number is pixels, times Base when Relative.
int ParseLength(std::wstring_view text, bool relative, int base, int emSize, int exSize, int defaultValue);
// Points; Base is the parent's size in points.
double ParseFontSize(std::wstring_view text, bool quirksLayout, double base);
// One HTML size step up (+1) or down (-1) from Size.
double StepFontSize(int step, double size);
// The address inside the first "url(" of a text value; empty when none.
std::wstring ExtractUrl(const TPropValue& value);

}  // namespace kf
