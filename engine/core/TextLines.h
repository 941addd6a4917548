#pragma once
// A text taken apart into its lines.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The lines of a text (LF or CR LF between them; no entry after a final
// line break).
std::vector<std::wstring> SplitLines(std::wstring_view text);

}  // namespace kf
