#pragma once
// Dotted version texts ("10.0.19041"): parts separated by ".", each a
// decimal integer; up to four parts take part in a comparison.
#include <cstdint>
#include <string>

namespace kf {

// Takes the first part off Version (with its "."), as a signed 32-bit
// integer; 0 for an empty text or a part that is no such integer.
int32_t PopVersionNumber(std::wstring& version);

// True when A is strictly greater than B in its first four parts (a missing
// part counts as 0).
bool IsVersionGreater(std::wstring a, std::wstring b);

}  // namespace kf
