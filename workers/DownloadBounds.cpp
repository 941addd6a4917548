#include "workers/DownloadBounds.h"

#include "engine/core/Text.h"
#include "workers/UrlMoniker.h"
#include "workers/WebForm.h"

namespace kf {

namespace {

std::wstring Seconds(uint32_t seconds) { return IntToText(seconds) + (seconds == 1 ? L" second" : L" seconds"); }

}  // namespace

TElapsedBound::TElapsedBound(uint32_t seconds) : seconds_(seconds), start_(GetTickCount64()) {}

void TElapsedBound::Restart() { start_ = GetTickCount64(); }

bool TElapsedBound::Passed() const { return GetTickCount64() - start_ >= ULONGLONG{seconds_} * 1000; }

std::wstring StallFailure(uint32_t seconds) { return L"no data received for " + Seconds(seconds); }

std::wstring TimeLimitFailure(uint32_t seconds) { return L"the download took longer than " + Seconds(seconds); }

std::wstring RedirectsFailure(uint32_t redirects) {
    return L"too many redirects (more than " + IntToText(redirects) + L")";
}

uint32_t MonikerStallSeconds() {
    const int32_t seconds = MonikerReceiveTimeout.load();
    return seconds > 0 ? static_cast<uint32_t>(seconds) : DownloadLimits().QuietSeconds;
}

}  // namespace kf
