#include "engine/core/StartSettings.h"

#include <windows.h>

#include <cstdlib>
#include <exception>

namespace kf {

namespace {

[[noreturn]] void EndQuietly() {
    // TerminateProcess rather than exit(): the failing thread may hold locks
    // that clean-up code would wait for.
    TerminateProcess(GetCurrentProcess(), kUncaughtExceptionExitCode);
    std::_Exit(static_cast<int>(kUncaughtExceptionExitCode));
}

}  // namespace

void ApplyProcessStartSettings() {
    _set_error_mode(_OUT_TO_STDERR);
    std::set_terminate(EndQuietly);
    SetErrorMode(kStartErrorMode);
}

}  // namespace kf
