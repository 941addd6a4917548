#pragma once
// Member names as the library compares and checks them.
#include <string>
#include <string_view>

namespace kf::zov {

// A member name that could reach outside the target folder: a ".."
// component, a drive or any colon, a root or a UNC prefix.
bool IsUnsafeMemberName(std::wstring_view name);

// The form in which names are compared: backslashes, no leading or
// trailing separator, upper case (names compare without regard to case).
std::wstring MemberKey(std::wstring_view name);

}  // namespace kf::zov
