#pragma once
// The text comparison of the scheduled-task classes: the user's locale,
// without case. Gives -1, 0 or 1.
#include <string_view>

namespace kf {

int SaCompareText(std::wstring_view left, std::wstring_view right);

}  // namespace kf
