#pragma once
// The format texts of "Format String": every specifier shows the command's
// one value, %[-][0][width][.precision]type with the types s (text, the
// precision cutting it; both count characters), d (decimal integer), x and X (integer in
// hexadecimal, negative numbers in 64-bit two's complement) and f (number
// with "." and Precision decimals, 2 by default); "%%" is a percent sign.
#include <string>
#include <string_view>

namespace kf {

// EConvertError says what is wrong with the format or the value.
std::wstring FormatScriptValue(std::wstring_view format, const std::wstring& value);

}  // namespace kf
