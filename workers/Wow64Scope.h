#pragma once
// WOW64 file-system redirection switched off for the calling thread while a
// scope lasts, and switched back on however the scope ends.
#include "engine/platform/Wow64.h"

namespace kf {

template <bool Force>
class TWow64RedirectionOff {
public:
    TWow64RedirectionOff() { DisableWow64Redirection(Force); }
    ~TWow64RedirectionOff() { RevertWow64Redirection(Force); }
    TWow64RedirectionOff(const TWow64RedirectionOff&) = delete;
    TWow64RedirectionOff& operator=(const TWow64RedirectionOff&) = delete;
};

// A worker's file work: forced, so no nesting state of the main thread is involved.
using TForcedWow64Off = TWow64RedirectionOff<true>;
// The main thread's: nests with the thread's other switches.
using TWow64Off = TWow64RedirectionOff<false>;

}  // namespace kf
