#pragma once
// A worker's file work runs with WOW64 file-system redirection switched off
// for its own thread (forced, so no nesting state of the main thread is
// involved), and switched back on however the work ends.
#include "engine/Wow64.h"

namespace kf {

class TForcedWow64Off {
public:
    TForcedWow64Off() { DisableWow64Redirection(true); }
    ~TForcedWow64Off() { RevertWow64Redirection(true); }
    TForcedWow64Off(const TForcedWow64Off&) = delete;
    TForcedWow64Off& operator=(const TForcedWow64Off&) = delete;
};

}  // namespace kf
