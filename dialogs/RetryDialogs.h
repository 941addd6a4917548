#pragma once
// The questions after a failed web media acquisition, each a small modal
// form over the setup's main window: retry a download through the system
// (TzovProxyEx), retry it through the engine's HTTP client with proxy
// settings (TzovProxy), or retry an extraction (TzovExtract). While one is
// up the taskbar progress shows paused. In a silent run none is shown and
// each answers as Cancel: an unattended setup gives up rather than retry
// without end.
#include <windows.h>

#include <string>

#include "workers/WebForm.h"

namespace kf {

// The two retry questions that nobody answers continue the setup after
// this time: a download resumes, an extraction downloads afresh.
inline constexpr unsigned kRetryAutoAnswer = 60000;

// False: Cancel. True: retry, Resume telling whether to resume the broken
// download (checked at first) or fetch a new copy.
bool AskRetryDownload(HWND owner, bool& resume, unsigned autoAnswer = kRetryAutoAnswer);

// False: No. True: Yes, with the fields as the user left them. The fields
// start with Proxy's values; the password shows masked. No time limit.
bool AskProxyRetry(HWND owner, TProxySettings& proxy);

// False: Cancel. True: retry, FreshDownload telling whether to download the
// data again (checked at first) or extract the existing data again.
bool AskRetryExtraction(HWND owner, bool& freshDownload, unsigned autoAnswer = kRetryAutoAnswer);

}  // namespace kf
