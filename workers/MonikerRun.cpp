#include "workers/MonikerRun.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/UniqueHandle.h"
#include "engine/platform/SharedCallThread.h"
#include "engine/platform/SystemError.h"
#include "workers/DownloadBounds.h"
#include "workers/UrlMoniker.h"

namespace kf {

namespace {

struct TMonikerEvent {
    uint32_t Progress;
    std::wstring ExtraInfo;
    uint8_t Status;
    uint32_t ProgressMax;
};

// What the call's thread shares with the caller, kept alive by both: the
// caller may leave first.
struct TMonikerCall {
    TtbsnLiteWeightDownLoader Light;
    UniqueHandle Ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::mutex Lock;
    std::vector<TMonikerEvent> Events;  // not yet handed over
    bool Stop = false;
    // Set before Ended.
    bool Result = false, Available = true;
    std::exception_ptr Raised;
};

void RunCall(TMonikerCall& call) {
    call.Light.OnProgress = [&call](uint32_t progress, bool& cancel, const std::wstring& extraInfo,
                                    const std::wstring&, uint8_t status, uint32_t progressMax) {
        const std::lock_guard<std::mutex> hold(call.Lock);
        call.Events.push_back({progress, extraInfo, status, progressMax});
        cancel = call.Stop;
    };
    try {
        call.Result = call.Light.Download(false, call.Available);
    } catch (...) {
        call.Raised = std::current_exception();
    }
    SetEvent(call.Ended.Get());
}

std::vector<TMonikerEvent> TakeEvents(TMonikerCall& call) {
    const std::lock_guard<std::mutex> hold(call.Lock);
    return std::exchange(call.Events, {});
}

// Asks the call to stop: through its next progress event, which aborts
// the binding on the call's own thread, or, when the call has not ended
// within the grace (a moniker that reports nothing more), by aborting its
// binding from here. The binding's own thread is the safer place: Wine's
// request, aborted from another while its server holds the connection
// open, keeps its cache file until the connection ends.
void StopCall(TMonikerCall& call) {
    {
        const std::lock_guard<std::mutex> hold(call.Lock);
        call.Stop = true;
    }
    if (WaitForSingleObject(call.Ended.Get(), kStopGrace) != WAIT_OBJECT_0) call.Light.Abort();
}

// Whether the events bring bytes of the body: a count of them that moved
// (past 4 GiB it starts again from 0). A redirect's answer starts it too.
bool BodyBytesCame(const std::vector<TMonikerEvent>& events, uint32_t& counted) {
    bool came = false;
    for (const TMonikerEvent& event : events) {
        if (event.Status == BINDSTATUS_REDIRECTING) counted = 0;
        const bool data = event.Status >= BINDSTATUS_BEGINDOWNLOADDATA && event.Status <= BINDSTATUS_ENDDOWNLOADDATA;
        if (!data || event.Progress == counted) continue;
        counted = event.Progress;
        came = true;
    }
    return came;
}

// Hands the events over; false when one asked to stop.
bool HandOver(const std::vector<TMonikerEvent>& events, const TMonikerProgress& progress) {
    for (const TMonikerEvent& event : events) {
        bool cancel = false;
        progress(event.Progress, cancel, event.ExtraInfo, event.Status, event.ProgressMax);
        if (cancel) return false;
    }
    return true;
}

}  // namespace

bool RunMonikerDownload(const std::wstring& url, const std::wstring& fileName, bool& available,
                        std::wstring& failure, std::wstring& doubt, const TMonikerProgress& progress,
                        const std::function<bool()>& goOn, const TMonikerBounds& bounds) {
    doubt.clear();
    auto call = std::make_shared<TMonikerCall>();
    call->Light.Url = url;
    call->Light.FilePath = fileName;
    call->Light.MaxRedirects = bounds.Redirects;
    if (!call->Ended) throw EOSError(GetLastError());
    const UniqueHandle thread = StartSharedCall<TMonikerCall, RunCall>(call);
    TElapsedBound stall(bounds.StallSeconds), whole(bounds.LimitSeconds);
    uint32_t bodyBytes = 0;
    for (;;) {
        const bool ended = WaitForSingleObject(call->Ended.Get(), kBoundsAskInterval) == WAIT_OBJECT_0;
        bool goOnNow = false;
        try {
            const std::vector<TMonikerEvent> events = TakeEvents(*call);
            if (BodyBytesCame(events, bodyBytes)) stall.Restart();
            goOnNow = !events.empty() ? HandOver(events, progress) : ended || goOn();
        } catch (...) {
            StopCall(*call);
            throw;
        }
        const bool stalled = goOnNow && !ended && stall.Passed();
        const bool overTime = goOnNow && !ended && whole.Passed();
        if (!goOnNow || stalled || overTime) {
            StopCall(*call);
            failure = stalled    ? StallFailure(bounds.StallSeconds)
                      : overTime ? TimeLimitFailure(bounds.LimitSeconds)
                                 : L"the download was stopped";
            return false;  // the call ends, or not, on its own thread
        }
        if (ended) break;
    }
    available = call->Available;
    if (call->Raised) std::rethrow_exception(call->Raised);
    failure = call->Light.FailureText;
    doubt = call->Light.Doubt;
    return call->Result;
}

}  // namespace kf
