#pragma once
// Path text operations: pure text, no file-system access.
#include <string>
#include <string_view>

namespace kf {

// The file-name part (after the last "\" or ":") without its extension
// (from the last "." of the file-name part on); a name without a dot comes
// back whole.
std::wstring ExtractFileBaseName(std::wstring_view path);

}  // namespace kf
