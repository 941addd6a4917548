#pragma once
// Where the designer tests find their built fixtures and leave their
// screenshots, and the short message pump they wait with.
#include <string>

#include "tests/MessagePumping.h"

namespace kf::test {

inline std::wstring Fixture(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\" + name; }
inline std::wstring Shot(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + name; }
inline void Pump() { PumpMessagesFor(30); }

}  // namespace kf::test
