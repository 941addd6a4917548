#pragma once
// The bounds that end a download on every road, whatever its server does:
// nothing of the body came for a while (a server may keep its connection
// open and send no more, and Wine's moniker reports nothing more after a
// reset mid-body and never returns), it took longer than a whole download
// may, or it followed more redirects than a browser would (a mirror that
// sends it back to itself, or between two servers, for ever). Without
// them a silent setup would wait for ever and the user would watch a bar
// that never moves.
#include <windows.h>

#include <cstdint>
#include <string>

namespace kf {

// How often a download's watcher looks at its bounds while the call it
// watches reports nothing, and how long a call asked to stop may take to
// end by itself before it is given up.
inline constexpr DWORD kBoundsAskInterval = 200;
inline constexpr DWORD kStopGrace = 1000;

// Seconds since a start, against a bound.
class TElapsedBound {
public:
    explicit TElapsedBound(uint32_t seconds);
    // Counts again from now: for a stall, bytes of the body came.
    void Restart();
    bool Passed() const;
    uint32_t Seconds() const { return seconds_; }

private:
    uint32_t seconds_;
    ULONGLONG start_;
};

// Why a download that ran into a bound brought no document, in words for
// the trace.
std::wstring StallFailure(uint32_t seconds);
std::wstring TimeLimitFailure(uint32_t seconds);
std::wstring RedirectsFailure(uint32_t redirects);

// The seconds a moniker download may receive nothing: the moniker's
// receive time-out, or, where that leaves the system's default, as long as
// the HTTP client's download waits.
uint32_t MonikerStallSeconds();

}  // namespace kf
