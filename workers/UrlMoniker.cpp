#include "workers/UrlMoniker.h"

#include <servprov.h>
#include <urlmon.h>
#include <wininet.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/Text.h"
#include "engine/platform/ComInit.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/SystemLibrary.h"
#include "net/Url.h"
#include "workers/DownloadAnswer.h"
#include "workers/DownloadBounds.h"
#include "workers/DownloadWrite.h"

namespace kf {

std::atomic<int32_t> MonikerReceiveTimeout{10};

namespace {

constexpr const wchar_t* kStatusNames[] = {
    L"NULL", L"Finding resource", L"Connecting", L"Redirecting", L"Begin download data", L"Downloading data",
    L"End download data", L"Begin download components", L"Installing components", L"End download components",
    L"Using cached copy", L"Sending request", L"Classid available", L"Mime type available",
    L"Cache filename available", L"Begin sync operation", L"End sync operation", L"Begin upload data",
    L"Uploading data", L"End uploading data", L"Protocol classid", L"Encoding", L"Verfied mime type available",
    L"Class install location", L"Decoding", L"Loading mime handler", L"Content disposition attach",
    L"Filter report mime type", L"Clsid can instantiate", L"Iunknown available", L"Direct bind", L"Raw mime type",
    L"Proxy detecting", L"Accept ranges"};
constexpr unsigned kLastStatus = 33;

TUrlDownloadToFile urlDownloadToFileCall = nullptr;

// The requests of a binding that are no redirect's: the first, and the
// two an authentication may take.
constexpr uint32_t kRequestsBesideRedirects = 3;

// The addresses whose redirects a moniker followed unreported past the
// cap. Such a moniker (Wine's) goes on following them after its binding
// was stopped, until the process ends: a download of the address is not
// started again, which would add one more such request each time.
std::mutex endlessAddressesLock;
std::vector<std::wstring> endlessAddresses;

bool FollowedForEver(const std::wstring& address) {
    const std::lock_guard lock(endlessAddressesLock);
    return std::find(endlessAddresses.begin(), endlessAddresses.end(), address) != endlessAddresses.end();
}

void KeepFollowedForEver(const std::wstring& address) {
    const std::lock_guard lock(endlessAddressesLock);
    if (std::find(endlessAddresses.begin(), endlessAddresses.end(), address) == endlessAddresses.end())
        endlessAddresses.push_back(address);
}

using TUrlDownloadToCacheFile = HRESULT(WINAPI*)(IUnknown*, const wchar_t*, wchar_t*, DWORD, DWORD,
                                                 IBindStatusCallback*);
using TInternetSetOption = BOOL(WINAPI*)(void*, DWORD, void*, DWORD);
using TDeleteUrlCacheEntry = BOOL(WINAPI*)(const wchar_t*);

// The entries a download into a file left in the user's Internet cache: a
// moniker that takes its own flags over the callback's (Wine's) keeps one
// for every address it fetched.
void ForgetCachedAddresses(const std::vector<std::wstring>& addresses) {
    auto remove = SystemFunction<TDeleteUrlCacheEntry>(L"wininet.dll", "DeleteUrlCacheEntryW");
    if (!remove) return;
    for (const std::wstring& address : addresses) remove(address.c_str());
}

// The cache files the bindings into a file named, kept from the moment
// they are named until they are gone: a request stopped before its end
// leaves its file with no entry that names it (Wine's), and may hold it a
// moment after its binding ends, or, given up, for as long as it runs.
std::mutex cacheFilesLock;
std::vector<std::wstring> cacheFiles;

void KeepCacheFile(const std::wstring& file) {
    const std::lock_guard lock(cacheFilesLock);
    if (std::find(cacheFiles.begin(), cacheFiles.end(), file) == cacheFiles.end()) cacheFiles.push_back(file);
}

wchar_t* CoTaskText(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy) std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    return copy;
}

// The length an answer's header block (lines ended by CR LF) announces for
// its body as the file receives it; -1 when it names none, names two, or
// the body is encoded (the moniker may decode it).
int64_t PlainBodyLength(std::wstring_view headers) {
    int64_t length = -1;
    for (size_t start = 0; start < headers.size();) {
        size_t end = headers.find(L"\r\n", start);
        if (end == std::wstring_view::npos) end = headers.size();
        const std::wstring line(headers.substr(start, end - start));
        start = end + 2;
        const size_t colon = line.find(L':');
        if (colon == std::wstring::npos) continue;
        const std::wstring name = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        long long number = 0;
        if (SameTextAscii(name, L"Content-Encoding") && !SameTextAscii(value, L"identity")) return -1;
        if (!SameTextAscii(name, L"Content-Length")) continue;
        if (!TryTextToInt(value, number) || number < 0 || (length >= 0 && length != number)) return -1;
        length = number;
    }
    return length;
}

// The binding's callback: it forwards the notifications to the loader and
// answers the binding's request for credentials with the address's own,
// but only while the binding talks to the address's own origin: after a
// redirect to another host, that host asks in vain.
class TUrlCallBack final : public IBindStatusCallback,
                           public IAuthenticate,
                           public IServiceProvider,
                           public IHttpNegotiate {
public:
    TUrlCallBack(TtbsnLiteWeightDownLoader& loader, TUrlCredentials credentials, bool intoFile)
        : loader_(loader),
          intoFile_(intoFile),
          credentials_(std::move(credentials)),
          origin_(UrlOrigin(credentials_.Address)),
          current_(origin_) {}
    ~TUrlCallBack() {
        if (binding_) binding_->Release();
        WipeText(credentials_.User);
        WipeText(credentials_.Password);
    }

    std::exception_ptr Raised;
    bool TooManyRedirects = false;
    // Counted by the requests sent, not reported as redirects.
    bool UnreportedRedirects = false;
    // The address bound and every one a redirect led to.
    std::vector<std::wstring> Addresses;
    HRESULT LastResult = S_OK;
    DWORD ResponseCode = 0;  // 0 until an HTTP server answered
    int64_t AnnouncedLength = -1;  // of the last answer's body as it is stored, -1 when unknown

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IBindStatusCallback)
            *object = static_cast<IBindStatusCallback*>(this);
        else if (iid == IID_IAuthenticate && !credentials_.User.empty())
            *object = static_cast<IAuthenticate*>(this);
        else if (iid == IID_IServiceProvider)
            *object = static_cast<IServiceProvider*>(this);
        else if (iid == IID_IHttpNegotiate)
            *object = static_cast<IHttpNegotiate*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IBindStatusCallback
    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding* binding) override {
        if (binding && !binding_) {
            binding_ = binding;
            binding_->AddRef();
            loader_.HoldBinding(binding);
        }
        // A stop asked before the binding began.
        if (loader_.AbortAsked()) return E_ABORT;
        return Guarded([&](bool&) { loader_.DoBegin(); }, E_INVALIDARG);
    }
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override {
        return Guarded([&](bool&) { loader_.DoLowResource(); }, E_FAIL);
    }
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode,
                                         LPCWSTR statusText) override {
        if (statusCode == BINDSTATUS_REDIRECTING) {
            current_ = UrlOrigin(statusText ? statusText : L"");
            if (statusText) Addresses.push_back(statusText);
            if (++redirects_ > loader_.MaxRedirects) TooManyRedirects = true;
        }
        // A moniker that follows redirects without reporting them (Wine's)
        // still reports each request it sends.
        if (statusCode == BINDSTATUS_SENDINGREQUEST && ++requests_ > loader_.MaxRedirects + kRequestsBesideRedirects)
            TooManyRedirects = UnreportedRedirects = true;
        if (intoFile_ && statusCode == BINDSTATUS_CACHEFILENAMEAVAILABLE && statusText && *statusText)
            KeepCacheFile(statusText);
        NoteDataFile();
        bool cancel = false;
        Guarded(
            [&](bool& stop) {
                if (statusCode == BINDSTATUS_DOWNLOADINGDATA && !downloadingSignalled_) {
                    downloadingSignalled_ = true;
                    loader_.DoDownloading(progressMax, stop);
                    if (stop) return;
                }
                const unsigned code = statusCode > kLastStatus ? 0 : statusCode;
                loader_.DoProgress(progress, stop, statusText ? statusText : L"", MonikerStatusName(code),
                                   static_cast<uint8_t>(code), progressMax);
            },
            E_ABORT, &cancel);
        cancel = cancel || TooManyRedirects || loader_.AbortAsked();
        // A stop goes to the binding too, which then closes its request.
        if (cancel && binding_) binding_->Abort();
        return cancel ? E_ABORT : S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT result, LPCWSTR) override {
        LastResult = result;
        NoteDataFile();
        // Held on, the binding would keep its request, and the request its file.
        loader_.DropBinding();
        if (binding_) std::exchange(binding_, nullptr)->Release();
        Guarded(
            [&](bool&) {
                loader_.DoEnd(result == E_ABORT, SystemErrorText(static_cast<unsigned long>(result)), result,
                              result != S_FALSE && result != E_ABORT);
            },
            S_OK);
        return S_OK;
    }
    // A download into a file of its own: from the server, never answered
    // from the user's Internet cache, and nothing of it kept there.
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* bindf, BINDINFO*) override {
        if (!bindf) return E_INVALIDARG;
        if (intoFile_) *bindf = (*bindf & ~BINDF_OFFLINEOPERATION) | kFileBindFlags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

    // IAuthenticate: the address's credentials, for this binding and its origin only.
    HRESULT STDMETHODCALLTYPE Authenticate(HWND* window, LPWSTR* user, LPWSTR* password) override {
        if (!window || !user || !password) return E_INVALIDARG;
        *window = nullptr;
        *user = *password = nullptr;
        if (origin_.empty() || current_ != origin_) return E_ACCESSDENIED;
        *user = CoTaskText(credentials_.User);
        *password = CoTaskText(credentials_.Password);
        return *user && *password ? S_OK : E_OUTOFMEMORY;
    }

    // IHttpNegotiate: the server's answer; only a 200 carries the document.
    HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR url, LPCWSTR, DWORD, LPWSTR* additional) override {
        if (additional) *additional = nullptr;
        current_ = UrlOrigin(url ? url : L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnResponse(DWORD code, LPCWSTR headers, LPCWSTR, LPWSTR* additional) override {
        if (additional) *additional = nullptr;
        ResponseCode = code;
        AnnouncedLength = PlainBodyLength(headers ? headers : L"");
        return S_OK;
    }

    // IServiceProvider: how the binding asks for IAuthenticate.
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID, REFIID iid, void** object) override {
        return QueryInterface(iid, object);
    }

private:
    // The file the binding's Internet request writes the body into, asked
    // as soon as there is one: a binding stopped before its end names it
    // nowhere else.
    void NoteDataFile() {
        if (!intoFile_ || !binding_ || dataFileNoted_) return;
        IWinInetInfo* info = nullptr;
        if (FAILED(binding_->QueryInterface(IID_IWinInetInfo, reinterpret_cast<void**>(&info))) || !info) return;
        wchar_t name[MAX_PATH + 1] = {};
        DWORD size = sizeof name - sizeof(wchar_t);
        if (info->QueryOption(INTERNET_OPTION_DATAFILE_NAME, name, &size) == S_OK && name[0]) {
            KeepCacheFile(name);
            dataFileNoted_ = true;
        }
        info->Release();
    }

    // Runs a handler; its exception stops the binding and is kept for the
    // loader to raise again.
    template <typename Fn>
    HRESULT Guarded(Fn&& handler, HRESULT onError, bool* cancel = nullptr) {
        bool stop = false;
        try {
            handler(stop);
        } catch (...) {
            if (!Raised) Raised = std::current_exception();
            if (cancel) *cancel = true;
            return onError;
        }
        if (cancel) *cancel = stop;
        return S_OK;
    }

    TtbsnLiteWeightDownLoader& loader_;
    bool intoFile_;
    TUrlCredentials credentials_;
    // The origin the credentials belong to, and the one the binding talks to now.
    std::wstring origin_, current_;
    ULONG references_ = 1;
    uint32_t redirects_ = 0, requests_ = 0;
    bool downloadingSignalled_ = false;
    IBinding* binding_ = nullptr;
    bool dataFileNoted_ = false;
};

// The moniker's receive time-out for this process's Internet sessions.
void ApplyReceiveTimeout() {
    const int32_t seconds = MonikerReceiveTimeout.load();
    if (seconds <= 0) return;
    DWORD milliseconds = static_cast<DWORD>(std::min<int64_t>(int64_t{seconds} * 1000, MAXDWORD));
    if (auto set = SystemFunction<TInternetSetOption>(L"wininet.dll", "InternetSetOptionW"))
        set(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &milliseconds, sizeof milliseconds);
}

bool IsHttps(const std::wstring& address) { return StartsWithText(address, L"https://"); }
bool IsHttp(const std::wstring& address) { return StartsWithText(address, L"http://") || IsHttps(address); }

// Why what the moniker reported complete is no document; empty when it is
// one. Some monikers (Wine's) report complete an error page, a connection
// the server closed or reset before its answer, and a body the close cut
// short, also before its first byte: the answer and the length it
// announced tell. A body that names no length must hold a byte at least.
// A body stored short in a file that cannot grow was cut by a write that
// failed (a full disk), which some monikers (Wine's) do not report.
std::wstring NoDocument(bool http, DWORD answer, int64_t announced, const std::wstring& body) {
    const uint64_t size = GetFileSize64(body);
    if (http && answer == 0) return L"the connection ended before the server's answer";
    if (answer != 0 && answer != 200) return L"the server answered " + IntToText(answer);
    const std::wstring full =
        announced >= 0 && size < static_cast<uint64_t>(announced) ? FileCannotGrow(body, size, announced - size) : L"";
    if (!full.empty()) return full;
    if (announced >= 0 && size != static_cast<uint64_t>(announced))
        return L"the body ended after " + IntToText(size) + L" of " + IntToText(announced) + L" bytes";
    if (http && announced < 0 && size == 0) return L"the connection ended before the first byte of the body";
    return {};
}

std::wstring LastUrlName(const std::wstring& address) {
    const std::wstring decoded = UrlDecode(Trim(address));
    const size_t slash = decoded.rfind(L'/');
    return slash == std::wstring::npos ? decoded : decoded.substr(slash + 1);
}

class TErrorModeFrame {
public:
    TErrorModeFrame() : old_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~TErrorModeFrame() { SetErrorMode(old_); }
    TErrorModeFrame(const TErrorModeFrame&) = delete;
    TErrorModeFrame& operator=(const TErrorModeFrame&) = delete;

private:
    UINT old_;
};

}  // namespace

void SetUrlDownloadToFileCall(TUrlDownloadToFile call) { urlDownloadToFileCall = call; }

bool RemoveHeldCacheFiles(bool lastTry) {
    const std::lock_guard lock(cacheFilesLock);
    std::erase_if(cacheFiles, [&](const std::wstring& file) {
        if (DeleteFileW(file.c_str()) || GetLastError() != ERROR_SHARING_VIOLATION) return true;
        if (lastTry) DeleteFileOnReboot(file);
        return lastTry;
    });
    return cacheFiles.empty();
}

const wchar_t* MonikerStatusName(unsigned code) { return kStatusNames[code > kLastStatus ? 0 : code]; }

TUrlCredentials StripUrlCredentials(const std::wstring& url) {
    TUrlCredentials result{url, L"", L""};
    const size_t scheme = url.find(L"://");
    if (scheme == std::wstring::npos || !(StartsWithText(url, L"http://") || StartsWithText(url, L"https://")))
        return result;
    const std::wstring rest = url.substr(scheme + 3);
    const size_t at = rest.find(L'@'), colon = rest.find(L':'), slash = rest.find(L'/');
    if (at == std::wstring::npos || colon == std::wstring::npos || slash == std::wstring::npos || colon > at ||
        at > slash)
        return result;
    result.User = rest.substr(0, colon);
    result.Password = rest.substr(colon + 1, at - colon - 1);
    result.Address = url.substr(0, scheme + 3) + rest.substr(at + 1);
    return result;
}

void TtbsnLiteWeightDownLoader::DoLowResource() {
    if (OnLowResource) OnLowResource();
}
void TtbsnLiteWeightDownLoader::DoBegin() {
    if (OnBegin) OnBegin();
}
void TtbsnLiteWeightDownLoader::DoEnd(bool aborted, const std::wstring& errorText, HRESULT errorCode,
                                      bool completed) {
    if (OnEnd) OnEnd(aborted, errorText, errorCode, completed);
}
void TtbsnLiteWeightDownLoader::DoProgress(uint32_t progress, bool& cancel, const std::wstring& extraInfo,
                                           const std::wstring& statusText, uint8_t status, uint32_t progressMax) {
    if (OnProgress) OnProgress(progress, cancel, extraInfo, statusText, status, progressMax);
}
void TtbsnLiteWeightDownLoader::DoDownloading(uint32_t size, bool& cancel) {
    if (OnDownloading) OnDownloading(size, cancel);
}

void TtbsnLiteWeightDownLoader::Abort() {
    IBinding* binding = nullptr;
    {
        const std::lock_guard lock(bindingLock_);
        abortAsked_ = true;
        binding = binding_;
        if (binding) binding->AddRef();
    }
    // Outside the lock: an abort may end the binding at once, and its
    // callback then lets go of it.
    if (!binding) return;
    binding->Abort();
    binding->Release();
}

void TtbsnLiteWeightDownLoader::HoldBinding(IBinding* binding) {
    const std::lock_guard lock(bindingLock_);
    binding_ = binding;
}

void TtbsnLiteWeightDownLoader::DropBinding() {
    const std::lock_guard lock(bindingLock_);
    binding_ = nullptr;
}

bool TtbsnLiteWeightDownLoader::AbortAsked() {
    const std::lock_guard lock(bindingLock_);
    return abortAsked_;
}

bool TtbsnLiteWeightDownLoader::Download(bool useCacheFile, bool& available) {
    available = true;
    TComInit com;
    TErrorModeFrame errorMode;
    auto toFile = urlDownloadToFileCall ? urlDownloadToFileCall
                                        : SystemFunction<TUrlDownloadToFile>(L"urlmon.dll", "URLDownloadToFileW");
    auto toCache = SystemFunction<TUrlDownloadToCacheFile>(L"urlmon.dll", "URLDownloadToCacheFileW");
    if (!toFile || (!toCache && !urlDownloadToFileCall)) {
        available = false;
        FailureText = L"the system has no URL moniker";
        return false;
    }
    ApplyReceiveTimeout();
    TUrlCredentials credentials = StripUrlCredentials(Trim(Url));
    const std::wstring address = credentials.Address;
    if (FollowedForEver(address)) {
        FailureText = RedirectsFailure(MaxRedirects) + L" on an earlier try, which the system still follows";
        return false;
    }
    const bool intoCache = useCacheFile && !IsHttps(address);
    auto* callback = new TUrlCallBack(*this, std::move(credentials), !intoCache);
    HRESULT result;
    std::wstring body;  // the file the document went into
    if (intoCache) {
        wchar_t cacheFile[MAX_PATH] = {};
        result = toCache(nullptr, address.c_str(), cacheFile, MAX_PATH, 0, callback);
        if (result == S_OK) FilePath = body = cacheFile;
    } else {
        body = !FilePath.empty() ? FilePath : Trim(DestinationFolder) + L"\\" + LastUrlName(address);
        result = toFile(nullptr, address.c_str(), body.c_str(), 0, callback);
    }
    DropBinding();  // a binding ended without its stop notification is gone all the same
    std::exception_ptr raised = callback->Raised;
    const bool tooManyRedirects = callback->TooManyRedirects;
    if (callback->UnreportedRedirects) KeepFollowedForEver(address);
    const int64_t announced = callback->AnnouncedLength;
    // Looked at while the moniker's cache file still holds its room: on the
    // disk it shares with the file, the room it leaves would hide a full one.
    const std::wstring refused =
        result == S_OK ? NoDocument(IsHttp(address), callback->ResponseCode, announced, body)
                       : L"";
    if (!intoCache) {
        callback->Addresses.insert(callback->Addresses.begin(), address);
        ForgetCachedAddresses(callback->Addresses);
        // A binding stopped before its end leaves its cache file with no
        // entry that names it (Wine's): the file goes by its own name.
        RemoveHeldCacheFiles(false);
    }
    callback->Release();
    if (result == E_OUTOFMEMORY) throw EOSError(static_cast<unsigned long>(result));
    if (raised && result != E_FAIL) std::rethrow_exception(raised);
    if (tooManyRedirects)
        FailureText = RedirectsFailure(MaxRedirects);
    else if (result != S_OK)
        FailureText =
            result == E_ABORT ? L"the download was stopped" : SystemErrorText(static_cast<unsigned long>(result));
    else
        FailureText = refused;
    const bool document = !tooManyRedirects && result == S_OK && refused.empty();
    // The moniker hides the chunks of a body: only a length shows its end.
    Doubt = document && IsHttp(address) ? BodyDoubt(announced >= 0, false) : L"";
    return document;
}

}  // namespace kf
