#pragma once
// Where the designer tests find their built fixtures and leave their
// screenshots, and the pump that lets a step's queued work happen.
#include <string>

#include "tests/MessagePumping.h"

namespace kf::test {

inline std::wstring Fixture(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\" + name; }
inline std::wstring Shot(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + name; }
// Handles what the steps before left queued (posted messages, paints),
// without waiting for more: the designer does all its work on this thread.
inline void Pump() { DispatchPendingMessages(); }

}  // namespace kf::test
