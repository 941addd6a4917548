#pragma once
// When a download has stalled, on every road: nothing came from its server
// for a bounded time. A server may keep its connection open and send no
// more, and Wine's moniker reports nothing more after a reset mid-body and
// never returns: without this rule a silent setup would wait for ever and
// the user would watch a bar that never moves.
#include <windows.h>

#include <cstdint>
#include <string>

namespace kf {

class TDownloadStall {
public:
    explicit TDownloadStall(uint32_t seconds);
    // Something came from the server: bytes, or an answer.
    void Received();
    bool Stalled() const;
    uint32_t Seconds() const { return seconds_; }

private:
    uint32_t seconds_;
    ULONGLONG last_;
};

// Why a stalled download brought no document, in words for the trace.
std::wstring StallFailure(uint32_t seconds);

// The seconds a moniker download may receive nothing: the moniker's
// receive time-out, or, where that leaves the system's default, as long as
// the HTTP client's download waits.
uint32_t MonikerStallSeconds();

}  // namespace kf
