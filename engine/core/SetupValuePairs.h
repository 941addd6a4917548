#pragma once
// Named values the authoring tool computed at build time (compiled-script
// section 6): archive passwords of the web media and the expected signer.
// Every looked-up value is stored scrambled and goes through
// DescrambleHexText before use.
#include <string>
#include <string_view>

namespace kf {

// The value line after the first name line (even positions only) equal to
// Name without regard to case; empty when none matches.
std::wstring LookupPairValue(std::wstring_view name);

// The plain text of one stored value; empty when Text is not in the
// scrambled form. Keeps no state.
std::wstring DescrambleHexText(std::wstring_view text);

}  // namespace kf
