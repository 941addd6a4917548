#pragma once
// The worker that fetches the archive of a web media block: it tries the
// block's mirrors in order, through the download plug-in the script named
// or the engine's own download, and keeps a file only when its digest or
// signature is the one the setup expects (MediaCheck.h). A plug-in that fails on
// every mirror is followed by the engine's own download on every mirror.
//
// The download plug-in interface: a library in the setup's support folder
// that exports, stdcall,
//   int32 RunTimeDownloadW(HWND Handle, Url, TargetFile, ProxyServer,
//                          ProxyPort, ProxyUser, ProxyPassword, Extra,
//                          uint32 Resume, PluginDownloadProgress Progress)
// (texts zero-terminated UTF-16); 0 means the file was downloaded. Progress
// (Percent, Text) answers whether to go on: not after a cancel, nor once
// the call ran longer than a whole download may (DownloadLimits); the
// text "$VRYN$" moves only the position of what the setup shows. A call
// that does not return a moment after such a stop is given up, and the
// run ends as for a worker the watchdog gave up: the plug-in may still
// write the target and hold what the setup needs.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "workers/MediaCheck.h"
#include "workers/WebForm.h"
#include "workers/WorkerThread.h"

namespace kf {

struct TGrabMediaInputs {
    HWND NotifyWindow = nullptr;
    std::vector<std::wstring> MirrorUrls;
    std::wstring TargetFile;
    TProxySettings Proxy;
    TMediaExpectation Expected;  // what authenticates the file
    std::wstring Caption;     // first line of every progress text
    bool Resume = true;
    std::wstring PluginPath;  // empty: the engine's own download
    std::wstring PluginExtra;
};

struct TGrabMediaOutcome {
    bool Succeeded = false;
    // Each address tried and why it brought no document, for the trace:
    // "ADDRESS (REASON)", "; " between them; never the address's credentials.
    std::wstring Failures;
};

// Main thread only; set before each start.
extern TGrabMediaInputs GrabMediaInputs;
extern TGrabMediaOutcome GrabMediaOutcome;

using TPluginDownloadProgress = unsigned char(__stdcall*)(int32_t percent, const wchar_t* text);
using TRunTimeDownload = int32_t(__stdcall*)(HWND handle, const wchar_t* url, const wchar_t* targetFile,
                                             const wchar_t* proxyServer, const wchar_t* proxyPort,
                                             const wchar_t* proxyUser, const wchar_t* proxyPassword,
                                             const wchar_t* extra, uint32_t resume, TPluginDownloadProgress progress);

// A download plug-in is loaded only from the support folder, by its full path.
bool IsLoadableDownloadPlugin(const std::wstring& path);

class TGrabMedia : public TWorkerThread {
public:
    TGrabMedia();

protected:
    void Execute() override;
    void PublishResults() override { GrabMediaOutcome = outcome_; }
    bool LeftCallRunning() const override { return leftCallRunning_; }

private:
    bool FetchFromMirrors(TRunTimeDownload plugin);
    // Reason: after a failure, why; after a success, why the system cannot
    // vouch for the file as whole (empty when it can).
    bool Fetch(const std::wstring& url, TRunTimeDownload plugin, std::wstring& reason);
    bool CallPlugin(const std::wstring& url, TRunTimeDownload plugin, std::wstring& reason);
    // Whether the file fetched may be used; Reason comes in as Fetch left
    // it and goes out as why not.
    bool Authentic(std::wstring& reason) const;

    TGrabMediaInputs inputs_;
    TGrabMediaOutcome outcome_;
    bool leftCallRunning_ = false;
};

}  // namespace kf
