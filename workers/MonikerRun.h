#pragma once
// A moniker download into a file on a thread of its own, watched from the
// calling thread: the moniker's progress events are handed over and handled
// there, and while none come the caller is asked every so often whether to
// go on. A stop, or a bound of TMonikerBounds run into, aborts the
// binding and ends the wait within a second, whatever the system's call
// does (Wine's never returns after a reset mid-body, and reports nothing
// more until its binding is aborted): a call that still runs is given up
// as a stalled worker is, never killed, and owns all it still touches.
#include <cstdint>
#include <functional>
#include <string>

namespace kf {

// A moniker event, on the calling thread; Cancel set stops the download.
using TMonikerProgress = std::function<void(uint32_t progress, bool& cancel, const std::wstring& extraInfo,
                                            uint8_t status, uint32_t progressMax)>;

// What ends a moniker download that the system's call does not end (Wine's
// follows a mirror's redirects to itself for ever): no byte of the body
// for StallSeconds (a redirect or any other event is no byte of it), more
// than LimitSeconds in all, more than Redirects redirects.
struct TMonikerBounds {
    uint32_t StallSeconds;
    uint32_t LimitSeconds;
    uint32_t Redirects;
};

// Url into FileName through the moniker (TtbsnLiteWeightDownLoader::Download
// into a file). GoOn is asked while no event comes; false stops the
// download. Available is false when the system has no URL moniker. What
// the download raises is raised here; a download given up is false.
// Failure says, after a false, why the download brought no document;
// Doubt, after a true, why the system cannot vouch for it as whole (empty
// when it can).
bool RunMonikerDownload(const std::wstring& url, const std::wstring& fileName, bool& available,
                        std::wstring& failure, std::wstring& doubt, const TMonikerProgress& progress,
                        const std::function<bool()>& goOn, const TMonikerBounds& bounds);

}  // namespace kf
