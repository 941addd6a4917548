#include "workers/DownloadStall.h"

#include "engine/core/Text.h"
#include "workers/UrlMoniker.h"
#include "workers/WebForm.h"

namespace kf {

TDownloadStall::TDownloadStall(uint32_t seconds) : seconds_(seconds), last_(GetTickCount64()) {}

void TDownloadStall::Received() { last_ = GetTickCount64(); }

bool TDownloadStall::Stalled() const { return GetTickCount64() - last_ >= ULONGLONG{seconds_} * 1000; }

std::wstring StallFailure(uint32_t seconds) {
    return L"no data received for " + IntToText(seconds) + (seconds == 1 ? L" second" : L" seconds");
}

uint32_t MonikerStallSeconds() {
    const int32_t seconds = MonikerReceiveTimeout.load();
    return seconds > 0 ? static_cast<uint32_t>(seconds) : DownloadLimits().QuietSeconds;
}

}  // namespace kf
