#pragma once
// Build constants: name/value pairs the authoring tool fixed at build time
// (compiled-script section 11), referred to in texts as #NAME#.
#include <string>
#include <string_view>

namespace kf {

// Every #NAME# of a defined constant replaced, names compared without
// regard to case. Values may refer to other constants; a reference to an
// undefined name stays as written. A constant that refers to itself stops
// expanding after a bounded number of passes (see the .cpp).
std::wstring ExpandBuildConstants(std::wstring_view text);
// The value of the first constant named Name (no number signs); empty when
// there is none.
std::wstring GetBuildConstant(std::wstring_view name);
// The constant's value read with IsTrueText; false on any error.
bool IsBuildConstantTrue(std::wstring_view name) noexcept;

}  // namespace kf
