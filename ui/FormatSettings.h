#pragma once
// Numbers, dates and times as text in the process's format settings (the
// user's locale): the decimal separator, the short date and the long time
// format. Dates are day numbers from 1899-12-30 with the time of day as
// the fraction.
#include <string>

namespace kf {

// Up to 15 significant digits, no trailing zeros.
std::wstring FloatToStr(double value);
bool TryStrToFloat(std::wstring_view text, double& value);

// DateTimeToStr leaves the time out when the fraction is 0.
std::wstring DateTimeToStr(double value);
std::wstring DateToStr(double value);
std::wstring TimeToStr(double value);
// Fields in the short date's order (day, month, year as the locale has
// them, separated by any non-digits), then optionally a time h:m[:s] with
// AM or PM; a two-digit year means 19xx from 50 on and 20xx below.
bool TryStrToDateTime(std::wstring_view text, double& value);
bool TryStrToDate(std::wstring_view text, double& value);
bool TryStrToTime(std::wstring_view text, double& value);

}  // namespace kf
