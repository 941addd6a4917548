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
// this time: a download starts again, an extraction downloads afresh.
inline constexpr unsigned kRetryAutoAnswer = 60000;

// After a failed download through the system's URL moniker. False: Cancel.
// True: download a new copy. The moniker leaves no part that could be
// resumed (nothing records which version of the document its file holds,
// and nothing of it stays in the Internet cache), so the question shows the
// choice to resume unavailable and promises no resume when the setup runs
// again.
bool AskRetryDownload(HWND owner, unsigned autoAnswer = kRetryAutoAnswer);

// False: No. True: Yes, with the fields as the user left them. The fields
// start with Proxy's values; the password shows masked. No time limit.
bool AskProxyRetry(HWND owner, TProxySettings& proxy);

// False: Cancel. True: retry, FreshDownload telling whether to download the
// data again (checked at first) or extract the existing data again.
bool AskRetryExtraction(HWND owner, bool& freshDownload, unsigned autoAnswer = kRetryAutoAnswer);

}  // namespace kf
