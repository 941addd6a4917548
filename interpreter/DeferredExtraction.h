#pragma once
// On-demand extraction of a setup started from a self-extracting package
// ("/m=") that unpacked only what the engine needs to start ("#MIN_EXTRACT#"
// "AUTO"): the rest of the package is extracted beside the executable the
// first time a command needs the setup's media, once per process. Main
// thread only.
#include <string>

namespace kf {

// The run set-up's decision: on demand when "#MIN_EXTRACT#" reads "AUTO"
// (any case) and the package that SfxValue names exists.
void PrepareDeferredExtraction(const std::wstring& sfxValue);
// Whether the media are extracted on demand in this run.
bool IsDeferredExtraction();

// True when the media are there: extracted before, already beside the
// executable ("data\" or "offline\"), or extracted now. After a cancel,
// ShowCancelMessage shows "Setup cancelled" (unless silent or already
// reported); after a failure, AbortOnFailure runs the native rollback
// ("ABORTONERROR" true) or sets "ABORTEDONERROR". Raises nothing.
bool RunDeferredExtraction(bool showCancelMessage, bool abortOnFailure);

}  // namespace kf
