#pragma once

#include <cmath>

namespace kf {

// Rounds to the nearest integer, halves to the even neighbour (the default
// floating-point rounding), so that colour and width arithmetic drawn from
// halves does not drift upwards.
inline int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace kf
