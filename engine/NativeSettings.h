#pragma once
// The script variables that choose and tune the native install engine,
// read at every use (nothing is cached).
namespace kf {

// "NATIVE_ENGINE" equals "TRUE" without regard to case; anything else,
// "-1" and the empty text included, is off.
bool IsNativeEngine();

}  // namespace kf
