#pragma once
// The registry values a setup writes for Windows' program compatibility at
// start: the executable is a host application (no taskbar grouping under
// its own name) on Windows 7 and later, and Vista's compatibility assistant
// does not step in after it. Every error is ignored.
#include <string>

namespace kf {

void WriteCompatibilityValues(const std::wstring& exePath);

}  // namespace kf
