#pragma once
// Downloads of one URL through the system's URL moniker (urlmon, bound at
// run time), with the moniker's bind-status notifications as events. The
// user's Internet settings are never changed: the receive time-out is an
// option of this process only, a download into a file leaves nothing in the
// user's Internet cache, and credentials in the address are handed to the
// one binding that asks for them while it talks to the address's own origin
// (scheme, host and port), never set as process-wide options.
#include <windows.h>
#include <urlmon.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace kf {

// Seconds the moniker waits for data (0: the system's default), and after
// which a moniker download that received nothing has stalled. Set by the
// variable "VRYN_TIMEOUT".
extern std::atomic<int32_t> MonikerReceiveTimeout;

// What a download into a file asks of the binding: the document from its
// server, never a copy from the user's Internet cache, and none kept there.
inline constexpr DWORD kFileBindFlags = BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE | BINDF_PRAGMA_NO_CACHE;

// Bind status codes the downloads act on.
inline constexpr uint8_t kStatusDownloadingData = 5;
inline constexpr uint8_t kStatusCacheFileName = 14;

// A download into a file that stopped before its end leaves the part its
// Internet request wrote into the user's Internet cache; the file goes when
// the binding ends, or, while the request still holds it open (a moment
// after the end, or for as long as a call given up runs), by this call:
// true when none is left. The last try leaves those still open to be
// removed at the next restart.
bool RemoveHeldCacheFiles(bool lastTry);

// The English name of a bind status code; codes above 33 count as 0.
const wchar_t* MonikerStatusName(unsigned code);

// An http or https address with "user:password@" before its host, split;
// any other address unchanged with no user.
struct TUrlCredentials {
    std::wstring Address, User, Password;
};
TUrlCredentials StripUrlCredentials(const std::wstring& url);

// The moniker's file download, replaced by tests (null: urlmon's own).
using TUrlDownloadToFile = HRESULT(WINAPI*)(IUnknown* caller, const wchar_t* url, const wchar_t* file,
                                            DWORD reserved, IBindStatusCallback* callback);
void SetUrlDownloadToFileCall(TUrlDownloadToFile call);

class TtbsnLiteWeightDownLoader {
public:
    std::wstring Url;
    std::wstring DestinationFolder;
    // The target file; after a download in the cache form, the cache file.
    std::wstring FilePath;
    // Why the last Download brought no document, in words for the trace.
    std::wstring FailureText;
    // The redirects a download follows: one more stops it. Browsers stop
    // at about 20; a moniker may follow a mirror that sends it back to
    // itself for ever (Wine's does).
    uint32_t MaxRedirects = 20;
    // After a document: why the system cannot vouch for it as whole (its
    // answer named no length, and a body cut before its end may be
    // reported complete), for a check of its content to weigh; empty when
    // it can.
    std::wstring Doubt;

    std::function<void()> OnBegin, OnLowResource;
    std::function<void(uint32_t size, bool& cancel)> OnDownloading;
    std::function<void(uint32_t progress, bool& cancel, const std::wstring& extraInfo, const std::wstring& statusText,
                       uint8_t status, uint32_t progressMax)>
        OnProgress;
    std::function<void(bool aborted, const std::wstring& errorText, HRESULT errorCode, bool completed)> OnEnd;

    virtual ~TtbsnLiteWeightDownLoader() = default;

    // Downloads Url, synchronously; the events fire on the calling thread.
    // True only for a document: for an http or https address, a 200 whose
    // body has the length it announced, or at least a byte when it
    // announced none (FailureText says why not; Doubt, that the system
    // cannot show such a body whole).
    // UseCacheFile: into the Internet cache (FilePath becomes the cache
    // file) for other than https addresses; otherwise into FilePath, or the
    // destination folder under the address's last name. Available is false
    // when the system has no URL moniker. An exception of an event handler
    // stops the download and is raised again here; so is E_OUTOFMEMORY.
    virtual bool Download(bool useCacheFile, bool& available);
    // Stops the running Download from any thread: its binding is aborted,
    // at once or as soon as it starts, where a moniker that reports nothing
    // more (Wine's after a reset mid-body) never asks whether to go on.
    void Abort();
    // The running binding, which its callback holds from its start to its
    // end; the loader only borrows it.
    void HoldBinding(IBinding* binding);
    void DropBinding();
    bool AbortAsked();

    virtual void DoLowResource();
    virtual void DoBegin();
    virtual void DoEnd(bool aborted, const std::wstring& errorText, HRESULT errorCode, bool completed);
    virtual void DoProgress(uint32_t progress, bool& cancel, const std::wstring& extraInfo,
                            const std::wstring& statusText, uint8_t status, uint32_t progressMax);
    void DoDownloading(uint32_t size, bool& cancel);

private:
    std::mutex bindingLock_;
    IBinding* binding_ = nullptr;
    bool abortAsked_ = false;
};

}  // namespace kf
