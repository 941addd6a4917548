#include "workers/WebForm.h"

#include <algorithm>
#include <memory>

#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"
#include "net/ByteStreams.h"
#include "net/HttpProt.h"
#include "workers/UrlMoniker.h"

namespace kf {

std::atomic<bool> UseMonikerDownload{true};

class TzovWebForm {
public:
    TzovWebForm() {
        Http.Agent = L"Mozilla/3.0 (compatible)";
        Http.SetRequestVer(L"1.0");
        Http.FollowRelocation = true;
        Http.LocationChangeMaxCount = 5;
        Http.Timeout = 30;
        Http.SocksLevel = L"5";
        Http.SetMultiThreaded(true);
    }
    THttpCli Http;
    TtbsnLiteWeightDownLoader Light;
};

namespace {

// A partial file is continued this many bytes before its end: the last
// bytes written before a break may not be the server's.
constexpr int64_t kResumeOverlap = 2048;
// The longest a GET may take: an hour, and a second more for every 16 KiB
// the server announced. A server that never ends its document must not
// hold a silent setup for ever.
constexpr uint32_t kDownloadBaseSeconds = 3600;
constexpr int64_t kDownloadSlowestRate = 16 * 1024;
constexpr uint32_t kDownloadMostSeconds = 7 * 24 * 3600;

std::unique_ptr<TzovWebForm> WebForm;
TDownloadProgress DownloadProgressCallback;
HWND DownloadNotifyWindow = nullptr;
int64_t DownloadedBytes = 0;
int64_t ExpectedBytes = 0;
// The indeterminate percentage of a download without a known length.
int32_t RunningPercent = 0;
std::wstring MonikerCacheFile;  // carries over to the next download

int32_t Percent(int64_t received, int64_t expected) {
    if (expected <= 0) {
        RunningPercent = RunningPercent >= 100 ? 0 : RunningPercent + 1;
        return RunningPercent;
    }
    return static_cast<int32_t>(std::min<int64_t>(received * 100 / expected + 1, 100));
}

// Hands a report to the callback; false when it asks to stop.
bool Report(int32_t percent, const std::wstring& text) {
    if (!DownloadProgressCallback) return true;
    if (!DownloadProgressCallback(percent, text)) return false;
    if (DownloadNotifyWindow) PostMessageW(DownloadNotifyWindow, WM_NULL, 0, 0);
    return true;
}

void LightProgress(uint32_t progress, bool& cancel, const std::wstring& extraInfo, uint8_t status,
                   uint32_t progressMax) {
    if (status == kStatusCacheFileName) MonikerCacheFile = extraInfo;
    const std::wstring name = MessageText(kMsgDownloadStatus0 + status);
    std::wstring text = name.empty() ? extraInfo : extraInfo.empty() ? name : name + L" " + extraInfo;
    ExpectedBytes = progressMax;
    const int32_t percent = Percent(progress, progressMax);
    if (status == kStatusDownloadingData) text = DownloadProgressText(progress, progressMax != 0, percent);
    cancel = !Report(percent, text);
}

bool MonikerDownload(const std::wstring& url, const std::wstring& fileName, bool resume, bool& available) {
    TtbsnLiteWeightDownLoader& light = WebForm->Light;
    light.Url = url;
    light.FilePath = fileName;
    // A fresh copy: the moniker would otherwise hand back its cached one.
    if (!resume && !MonikerCacheFile.empty()) DeleteFileW(MonikerCacheFile.c_str());
    light.OnProgress = [](uint32_t progress, bool& cancel, const std::wstring& extraInfo, const std::wstring&,
                          uint8_t status, uint32_t progressMax) {
        LightProgress(progress, cancel, extraInfo, status, progressMax);
    };
    // Straight into the file: the Internet cache would need the user's
    // settings to allow caching of https pages.
    ForceDirectoriesLongPath(ExtractFilePath(fileName));
    return light.Download(false, available);
}

uint32_t DownloadTimeLimit(int64_t announced) {
    const int64_t seconds = kDownloadBaseSeconds + std::max<int64_t>(announced, 0) / kDownloadSlowestRate;
    return static_cast<uint32_t>(std::min<int64_t>(seconds, kDownloadMostSeconds));
}

// The answer is the whole document, or the rest of it from Offset. A
// document that ended with the connection has the length HEAD announced.
bool CompleteAnswer(const THttpCli& http, int64_t offset, int64_t fileSize, int64_t announced) {
    if (http.RequestError() != 0) return false;
    const int64_t length = http.ContentLength();
    const bool wholeKnown = length >= 0 || announced >= 0;
    if (http.StatusCode() == 200) return !wholeKnown || fileSize == (length >= 0 ? length : announced);
    if (http.StatusCode() == 206 && offset > 0)
        return !wholeKnown || fileSize == (length >= 0 ? offset + length : announced);
    return false;
}

// Reports the bytes so far; false when the callback asks to stop.
bool ReportBytes() {
    const int32_t percent = Percent(DownloadedBytes, ExpectedBytes);
    return Report(percent, DownloadProgressText(DownloadedBytes, ExpectedBytes != 0, percent));
}

void HttpDocData(THttpCli& http, int len) {
    DownloadedBytes += len;
    if (!ReportBytes()) http.Abort();
}

// What the answer's header says of the size: the whole document for a 200,
// the offset and the rest for a 206.
void HttpHeaderEnd(const THttpCli& http, int64_t offset) {
    const int64_t length = http.ContentLength();
    if (http.StatusCode() == 200) {
        DownloadedBytes = 0;
        ExpectedBytes = std::max<int64_t>(length, 0);
    } else if (http.StatusCode() == 206) {
        ExpectedBytes = length >= 0 ? offset + length : 0;
    }
}

bool HttpDownload(const std::wstring& url, const std::wstring& fileName, const TProxySettings& proxy, bool resume) {
    THttpCli& http = WebForm->Http;
    http.URL = url;
    http.Proxy = proxy.Server;
    http.ProxyPort = proxy.Port;
    http.ProxyUsername = proxy.User;
    http.ProxyPassword = proxy.Password;
    http.OnDocData = nullptr;
    http.OnHeaderEnd = nullptr;
    // A cancel is asked from the start, also while the server sends nothing
    // that counts: a header that trickles in, or silence.
    http.OnWaiting = [](THttpCli* sender) {
        if (!ReportBytes()) sender->Abort();
    };
    http.RequestTimeLimit = 0;
    const int64_t existing = static_cast<int64_t>(GetFileSize64(fileName));
    DownloadedBytes = existing;
    ExpectedBytes = 0;
    // After a 206 the client holds the range that answer named.
    http.ContentRangeBegin.clear();
    http.ContentRangeEnd.clear();
    try {
        http.Head();
    } catch (const std::exception&) {
        // Judged by the status code.
    }
    if (http.StatusCode() >= 400) return false;
    const int64_t announced = http.StatusCode() == 200 ? http.ContentLength() : -1;
    http.RequestTimeLimit = DownloadTimeLimit(announced);

    const int64_t offset = resume && existing > kResumeOverlap ? existing - kResumeOverlap : 0;
    DownloadedBytes = offset;
    http.ContentRangeBegin = offset > 0 ? IntToText(offset) : L"";
    http.ContentRangeEnd.clear();
    UniqueHandle file(CreateFileW(ExtendedLengthPath(fileName).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    THandleStream stream(std::move(file));
    bool raised = false;
    try {
        stream.SetSize(offset);
        stream.Seek(offset);
        http.ReceiveStream = &stream;
        http.OnHeaderEnd = [offset](THttpCli* sender) { HttpHeaderEnd(*sender, offset); };
        http.OnDocData = [](THttpCli* sender, const void*, int len) { HttpDocData(*sender, len); };
        http.Get();
    } catch (const std::exception&) {
        raised = true;
    }
    http.ReceiveStream = nullptr;
    http.OnDocData = nullptr;
    http.OnHeaderEnd = nullptr;
    http.OnWaiting = nullptr;
    return !raised && CompleteAnswer(http, offset, stream.Size(), announced);
}

}  // namespace

void CreateWebForm() { WebForm = std::make_unique<TzovWebForm>(); }

void FreeWebForm() { WebForm.reset(); }

void SetDownloadNotifyWindow(HWND window) { DownloadNotifyWindow = window; }

std::wstring DownloadProgressText(int64_t received, bool totalKnown, int32_t percent) {
    std::wstring text = GroupThousands(static_cast<unsigned long long>(std::max<int64_t>(received, 0)),
                                       LocaleThousandsSeparator()) +
                        L" " + MessageText(kMsgBytesReceived);
    if (totalKnown) text += L", " + IntToText(percent) + MessageText(kMsgPercentComplete);
    return text;
}

bool DownloadUrlToFile(const std::wstring& url, const std::wstring& fileName, const TProxySettings& proxy,
                       bool resume, TDownloadProgress progress) {
    if (!WebForm) return false;
    DownloadProgressCallback = std::move(progress);
    RunningPercent = 0;
    if (UseMonikerDownload) {
        bool available = true;
        const bool fetched = MonikerDownload(url, fileName, resume, available);
        if (available) return fetched;
        UseMonikerDownload = false;
        AppendLogLine(L"      The system has no URL moniker: downloads go through the HTTP client");
    }
    return HttpDownload(url, fileName, proxy, resume);
}

}  // namespace kf
