#pragma once
// Which written values the properties accept. CSS drops a declaration
// whose value its property does not accept ("color:#12", "margin-left:3 px",
// "font-weight:heavy"), so that an earlier one stays in force.
#include <string_view>

namespace kf {

// Value as the style parser keeps it: lower case (addresses aside),
// trimmed, without "!important". Properties whose values are not checked
// here accept every value.
bool IsAcceptedValue(std::wstring_view property, std::wstring_view value);

}  // namespace kf
