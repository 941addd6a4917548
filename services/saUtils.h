#pragma once
// The text comparisons of the scheduled-task classes: the user's locale,
// with or without case. Both give -1, 0 or 1.
#include <string_view>

namespace kf {

int SaCompareText(std::wstring_view left, std::wstring_view right);
int SaCompareStr(std::wstring_view left, std::wstring_view right);

}  // namespace kf
