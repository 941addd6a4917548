#include "workers/WebForm.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/EngineError.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "net/ByteStreams.h"
#include "net/HttpProt.h"
#include "net/HttpSyntax.h"
#include "net/Url.h"
#include "workers/DownloadAnswer.h"
#include "workers/DownloadBounds.h"
#include "workers/DownloadWrite.h"
#include "workers/MonikerRun.h"
#include "workers/PartRecord.h"
#include "workers/UrlMoniker.h"

namespace kf {

std::atomic<bool> UseMonikerDownload{true};

class TzovWebForm {
public:
    TzovWebForm() {
        Http.Agent = L"Mozilla/3.0 (compatible)";
        // HTTP/1.1: a server frames a body of unknown length in chunks,
        // whose end shows, where an HTTP/1.0 answer ends with the close,
        // which a cut looks like.
        Http.SetRequestVer(L"1.1");
        Http.FollowRelocation = true;
        Http.LocationChangeMaxCount = 5;
        Http.SocksLevel = L"5";
        Http.SetMultiThreaded(true);
    }
    THttpCli Http;
};

namespace {

// A resume asks again for this many bytes before the part's end: a break of
// the system (not only of the connection) may have left them unwritten.
constexpr int64_t kResumeOverlap = 2048;

// Bounds of a whole download that no answer can raise: a server that never
// ends its document, or trickles it, must not hold a silent setup for long
// or fill the disk.
TDownloadLimits Limits{64LL << 30, 24 * 3600, 30, 20};

std::unique_ptr<TzovWebForm> WebForm;
TDownloadProgress DownloadProgressCallback;
HWND DownloadNotifyWindow = nullptr;
int64_t DownloadedBytes = 0;
int64_t ExpectedBytes = 0;
// The bytes of every page the download read so far, the document's and
// any other answer's.
int64_t ReadBodyBytes = 0;
// The indeterminate percentage of a download without a known length, and
// the bytes it last moved at: it moves as bytes arrive, not as the server is
// waited for, so that the known percentage that follows never lies below it
// for want of an answer.
int32_t RunningPercent = 0;
int64_t RunningBytes = -1;
// When the running download on the HTTP client's road began (a tick).
DWORD DownloadStarted = 0;
std::wstring MonikerCacheFile;  // carries over to the next download
std::wstring DownloadFailure;   // why the last download brought no document
std::wstring DownloadDoubt;     // why the system cannot vouch for the last document as whole

// A download that ends without the document, and why.
bool Failed(std::wstring reason) {
    DownloadFailure = std::move(reason);
    return false;
}

std::wstring ServerAnswer(const THttpCli& http) {
    return L"the server answered " + IntToText(http.StatusCode()) +
           (http.ReasonPhrase().empty() ? L"" : L" " + http.ReasonPhrase());
}

uint32_t SecondsSpent() { return (GetTickCount() - DownloadStarted) / 1000; }

// Why the client ended a request by a bound of the download: a stall, the
// whole download's time, too many redirects; empty when none ended it.
std::wstring BoundFailure(const THttpCli& http) {
    if (http.LocationChangeCurCount() > http.LocationChangeMaxCount)
        return RedirectsFailure(static_cast<uint32_t>(http.LocationChangeMaxCount));
    if (http.RequestError() == httperrTimeout) return StallFailure(http.Timeout);
    // The same error ends an answer's header that took too long.
    if (http.RequestError() == httperrTimeLimit && SecondsSpent() >= Limits.Seconds)
        return TimeLimitFailure(Limits.Seconds);
    return {};
}

// Why a request that the server never answered failed, in the client's
// words; empty when it has no error of its own. The client reports such a
// failure with a status of its own (404), which no server sent.
std::wstring ConnectionFailure(const THttpCli& http) {
    return http.RequestError() == 0 ? L"" : http.ReasonPhrase();
}

std::wstring ErrorText(const std::exception& error) {
    const auto* engineError = dynamic_cast<const EEngineError*>(&error);
    return engineError ? engineError->Message() : Utf8ToWide(error.what());
}

int32_t Percent(int64_t received, int64_t expected) {
    if (expected <= 0) {
        if (received != RunningBytes) RunningPercent = RunningPercent >= 100 ? 0 : RunningPercent + 1;
        RunningBytes = received;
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

// What the moniker's download showed last: asked again while the moniker
// reports nothing.
struct TShown {
    int32_t Percent = 0;
    std::wstring Text;
} MonikerShown;

void LightProgress(uint32_t progress, bool& cancel, const std::wstring& extraInfo, uint8_t status,
                   uint32_t progressMax) {
    if (status == kStatusCacheFileName) MonikerCacheFile = extraInfo;
    const std::wstring name = MessageText(kMsgDownloadStatus0 + status);
    std::wstring text = name.empty() ? extraInfo : extraInfo.empty() ? name : name + L" " + extraInfo;
    ExpectedBytes = progressMax;
    const int32_t percent = Percent(progress, progressMax);
    if (status == kStatusDownloadingData) text = DownloadProgressText(progress, progressMax != 0, percent);
    MonikerShown = {percent, text};
    cancel = !Report(percent, text);
}

bool MonikerDownload(const std::wstring& url, const std::wstring& fileName, bool resume, bool& available) {
    // A fresh copy: the moniker would otherwise hand back its cached one.
    if (!resume && !MonikerCacheFile.empty()) DeleteFileW(MonikerCacheFile.c_str());
    // Into the file, with nothing kept in the user's Internet cache.
    ForceDirectoriesLongPath(ExtractFilePath(fileName));
    MonikerShown = {};
    std::wstring failure;
    if (RunMonikerDownload(url, fileName, available, failure, DownloadDoubt, LightProgress,
                           [] { return Report(MonikerShown.Percent, MonikerShown.Text); },
                           {MonikerStallSeconds(), Limits.Seconds, Limits.Redirects}))
        return true;
    return Failed(failure);
}

// The document's file as the body reaches it: a write that fails (a full
// disk) is kept to be named, where the body would look cut by its server.
class TWatchedFile final : public TStreamOver {
public:
    TWatchedFile(TStream& file, const std::wstring& fileName) : TStreamOver(file), fileName_(fileName) {}
    // Why a write failed; empty while none did.
    std::wstring Failure;

    void Write(const void* data, size_t count) override {
        try {
            WriteDownloadBytes(stream_, data, count);
        } catch (const EOSError& error) {
            Failure = WriteFailure(fileName_, error.ErrorCode());
            throw;
        }
    }

private:
    const std::wstring& fileName_;
};

// Whether two lengths of a document can be the same one: each is -1 when
// unknown.
bool SameLength(int64_t one, int64_t other) { return one < 0 || other < 0 || one == other; }

// One GET of the document into File from Offset (the whole of it from 0).
struct TDocumentGet {
    const std::wstring& FileName;
    TStream& File;
    int64_t Offset;
    // The document's length as known before: HEAD's, or for the rest of a
    // part the one its record holds; -1 when none.
    int64_t Total;
    // What HEAD named: the version, and the address it is served from.
    const std::wstring& Validator;
    const std::wstring& Address;
};

// How a GET ended: with the whole document, with an error, or with an
// answer that shows the part is no start of the document as it is now.
enum class TGetEnd { Complete, Failed, StartOver };

// A 206 that is the rest of the part: of its version, address and length,
// and one range (a multipart body holds its framing).
bool TheRestOfThePart(const THttpCli& http, const TDocumentGet& get, int64_t total) {
    return OfTheVersion(http, get.Validator) && AnswerAddress(http) == get.Address && SameLength(total, get.Total) &&
           SingleField(http, L"Content-Range") && !http.ContentType().starts_with(L"multipart/");
}

// What one GET of the download met so far.
struct TGetState {
    // The status of the last answer the server sent (0: none) and its words:
    // an abort leaves the client a status of its own.
    int Status = 0;
    std::wstring Answer;
    bool StartOver = false;  // an answer showed the part is no start of the document
    bool Taken = false;      // an answer's body went into the file
    // The record of a whole document in a 200, written once its first bytes
    // replaced the part: a break before them must not leave the part under
    // the new version's record.
    std::optional<TPartRecord> PendingRecord;
};

// Whether the user asked the running download to stop.
bool Cancelled = false;

// The header of each answer the GET meets decides whether its body goes
// into the file: only the document's, never an error page, a redirect's
// page or anything but the rest of the part. No length an answer names
// raises the limit.
void AnswerHeader(THttpCli& http, const TDocumentGet& get, TBoundedStream& body, TGetState& state) {
    http.ReceiveStream = nullptr;
    const int status = http.StatusCode();
    if (status != 200 && status != 206) return;
    const int64_t total = AnsweredTotal(http);
    if (status == 206 && !TheRestOfThePart(http, get, total)) {
        state.StartOver = true;
        return http.Abort();
    }
    const int64_t known = total >= 0 ? total : get.Total;
    if (Coded(http) || !SameLength(total, get.Total) || known > Limits.Bytes) return http.Abort();
    // The file never grows past the document's length, or the limit.
    body.SetLimit(known >= 0 ? known : Limits.Bytes);
    if (status == 200) {
        WritePartRecord(get.FileName, {});
        state.PendingRecord = TPartRecord{Validator(http), total, AnswerAddress(http)};
        DownloadedBytes = 0;
    } else if (total >= 0 && get.Total < 0) {
        // The first length named for the part's version: an answer that
        // names another later is of another document.
        WritePartRecord(get.FileName, {get.Validator, total, get.Address});
    }
    ExpectedBytes = std::max<int64_t>(total, 0);
    if (status == 206) get.File.SetSize(get.Offset);
    state.Taken = true;
    http.ReceiveStream = &body;
}

// The file holds the whole document: a 200, or a 206 for the rest from
// Offset, that ended without error, and as long as the document when its
// length is known. A body ended by the close that names no length cannot
// show whether it was cut, but one that brought no byte was cut before
// its first.
bool CompleteAnswer(const THttpCli& http, const TDocumentGet& get) {
    if (http.RequestError() != 0) return false;
    if (http.StatusCode() != 200 && !(http.StatusCode() == 206 && get.Offset > 0)) return false;
    const int64_t total = get.Total >= 0 ? get.Total : AnsweredTotal(http);
    const int64_t size = get.File.Size();
    return total < 0 ? size > (http.StatusCode() == 206 ? get.Offset : 0) : size == total;
}

// Whether an answer taken into the file ended by a break (the connection
// or the time ran out, or the user stopped it) rather than for what it
// sent (its framing, its range, its length, more than the limit): the
// bytes of a break are the document's, a later run continues from them.
bool BrokeOff(const THttpCli& http) {
    switch (http.RequestError()) {
    case 0:
    case httperrBodyIncomplete:
    case httperrTimeout:
    case httperrTimeLimit:
    case WSAECONNRESET:
    case WSAECONNABORTED:
        return true;
    case httperrAborted:
        return Cancelled;
    default:
        return false;
    }
}

// Reports the bytes so far; false when the callback asks to stop.
bool ReportBytes() {
    const int32_t percent = Percent(DownloadedBytes, ExpectedBytes);
    if (!Report(percent, DownloadProgressText(DownloadedBytes, ExpectedBytes != 0, percent))) Cancelled = true;
    return !Cancelled;
}

// Why a GET that ended brought no whole document: its file, a bound of
// the download, the server's answer, or the connection's error when no
// answer came.
std::wstring GetFailure(const THttpCli& http, const TDocumentGet& get, const TGetState& state,
                        const std::wstring& raisedText, const TWatchedFile& file) {
    if (ReadBodyBytes > Limits.Bytes) return L"the answer is larger than a download may be";
    if (!file.Failure.empty()) return file.Failure;
    const std::wstring bound = BoundFailure(http);
    if (!bound.empty()) return bound;
    const int status = state.Status;
    if (status == 200 || status == 206) {
        const int64_t total = get.Total >= 0 ? get.Total : AnsweredTotal(http);
        const int64_t size = static_cast<int64_t>(get.File.Size());
        if (total >= 0 && size < total)
            return L"the body ended after " + IntToText(size) + L" of " + IntToText(total) + L" bytes";
        if (!raisedText.empty()) return raisedText;
        return size == 0 ? L"the connection ended before the first byte of the body"
                         : L"the answer is no whole document";
    }
    if (status > 0) return state.Answer;
    return raisedText.empty() ? L"no answer from the server" : raisedText;
}

TGetEnd GetDocument(THttpCli& http, const TDocumentGet& get) {
    DownloadedBytes = get.Offset;
    http.ContentRangeBegin = get.Offset > 0 ? IntToText(get.Offset) : L"";
    http.ContentRangeEnd.clear();
    // The bytes asked again are cut only once an answer for them is taken:
    // a resume that fails before it keeps the whole part.
    if (get.Offset == 0) get.File.SetSize(0);
    get.File.Seek(get.Offset);
    TWatchedFile file(get.File, get.FileName);
    TBoundedStream body(file, Limits.Bytes);
    // The rest of the document only while it is still the version the part holds.
    http.OnBeforeHeaderSend = [&get](THttpCli*, const std::wstring&, std::vector<std::wstring>& lines) {
        if (get.Offset > 0) lines.push_back(L"If-Range: " + get.Validator);
    };
    TGetState state;
    http.OnHeaderEnd = [&](THttpCli* sender) {
        // A header cut short is no answer.
        if (sender->RequestError() == 0) {
            state.Status = sender->StatusCode();
            state.Answer = ServerAnswer(*sender);
        }
        AnswerHeader(*sender, get, body, state);
    };
    // A redirect's answer is not the one its new address gives, or fails to.
    http.OnLocationChange = [&state](THttpCli*) {
        state.Status = 0;
        state.Answer.clear();
    };
    http.OnDocData = [&](THttpCli* sender, const void*, int len) {
        // Every page read counts against the limit, also one that is no
        // part of the file (a redirect's, an error's).
        ReadBodyBytes += len;
        if (ReadBodyBytes > Limits.Bytes) return sender->Abort();
        if (sender->ReceiveStream) {
            DownloadedBytes += len;
            if (state.PendingRecord) WritePartRecord(get.FileName, *std::exchange(state.PendingRecord, std::nullopt));
        }
        if (!ReportBytes()) sender->Abort();
    };
    bool raised = false;
    std::wstring raisedText;
    try {
        http.Get();
    } catch (const std::exception& error) {
        raised = true;
        raisedText = ErrorText(error);
    }
    http.ReceiveStream = nullptr;
    http.OnBeforeHeaderSend = nullptr;
    http.OnHeaderEnd = nullptr;
    http.OnLocationChange = nullptr;
    http.OnDocData = nullptr;
    if (!raised && CompleteAnswer(http, get)) return TGetEnd::Complete;
    Failed(GetFailure(http, get, state, raisedText, file));
    if (state.Taken && !BrokeOff(http)) {
        // Nothing a refused answer brought stays: a 206 leaves the part as
        // it was asked for, a 200 (which replaced it) nothing.
        const bool whole = state.Status == 200;
        get.File.SetSize(whole ? 0 : get.Offset);
        if (whole) WritePartRecord(get.FileName, {});
    }
    if (ReadBodyBytes > Limits.Bytes) return TGetEnd::Failed;
    // A range the server cannot serve: the part is no start of the document.
    const bool startOver = state.StartOver || state.Status == 416;
    return get.Offset > 0 && startOver ? TGetEnd::StartOver : TGetEnd::Failed;
}

bool HttpDownload(const std::wstring& url, const std::wstring& fileName, const TProxySettings& proxy, bool resume) {
    THttpCli& http = WebForm->Http;
    http.URL = url;
    http.Proxy = proxy.Server;
    http.ProxyPort = proxy.Port;
    http.ProxyUsername = proxy.User;
    http.ProxyPassword = proxy.Password;
    // A cancel is asked from the start, also while the server sends nothing
    // that counts: a header that trickles in, or silence.
    http.OnWaiting = [](THttpCli* sender) {
        if (!ReportBytes()) sender->Abort();
    };
    DownloadStarted = GetTickCount();
    const auto timeLeft = [] { return Limits.Seconds > SecondsSpent() ? Limits.Seconds - SecondsSpent() : 1; };
    const int64_t existing = static_cast<int64_t>(GetFileSize64(fileName));
    DownloadedBytes = existing;
    ReadBodyBytes = 0;
    Cancelled = false;
    ExpectedBytes = 0;
    // After a 206 the client holds the range that answer named.
    http.ContentRangeBegin.clear();
    http.ContentRangeEnd.clear();
    http.RequestTimeLimit = timeLeft();
    http.Timeout = Limits.QuietSeconds;
    try {
        http.Head();
    } catch (const std::exception&) {
        // Judged by the status code; the GET says why when there is none.
    }
    // A HEAD that ran over the redirects has no answer a GET would change.
    if (http.StatusCode() >= 400 || http.LocationChangeCurCount() > http.LocationChangeMaxCount) {
        http.OnWaiting = nullptr;
        const std::wstring bound = BoundFailure(http), connection = ConnectionFailure(http);
        return Failed(!bound.empty() ? bound : !connection.empty() ? connection : ServerAnswer(http));
    }
    const int64_t announced = http.StatusCode() == 200 ? http.ContentLength() : -1;
    const std::wstring validator = Validator(http), address = AnswerAddress(http);
    // A part is continued only when it is the start of this very version of
    // the document, at the address the part came from, and no longer than it.
    const TPartRecord part = ReadPartRecord(fileName);
    const bool samePart = !validator.empty() && part.Validator == validator && part.Address == address &&
                          SameLength(announced, part.Total);
    const int64_t total = announced >= 0 ? announced : part.Total;
    const bool fits = total < 0 || existing <= total;
    const int64_t offset = resume && samePart && fits && existing > kResumeOverlap ? existing - kResumeOverlap : 0;

    UniqueHandle handle(CreateFileW(ExtendedLengthPath(fileName).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        const DWORD error = GetLastError();
        http.OnWaiting = nullptr;
        return Failed(L"the file " + fileName + L" cannot be written (" + SystemErrorText(error) + L")");
    }
    THandleStream file(std::move(handle));
    bool fetched = false;
    try {
        http.RequestTimeLimit = timeLeft();
        TGetEnd end = GetDocument(http, {fileName, file, offset, offset > 0 ? total : announced, validator, address});
        if (end == TGetEnd::StartOver) {
            http.RequestTimeLimit = timeLeft();
            end = GetDocument(http, {fileName, file, 0, announced, validator, address});
        }
        fetched = end == TGetEnd::Complete;
        if (fetched) {
            WritePartRecord(fileName, {});
            // The client reads the chunks: an answer in chunks ended by its last.
            DownloadDoubt = BodyDoubt(announced >= 0 || AnsweredTotal(http) >= 0,
                                      SameTextAscii(Trim(http.TransferEncoding()), L"chunked"));
        }
    } catch (const EEngineError& error) {
        fetched = Failed(error.Message());  // the file or its record could not be written
    }
    http.OnWaiting = nullptr;
    return fetched;
}

}  // namespace

void CreateWebForm() { WebForm = std::make_unique<TzovWebForm>(); }

void FreeWebForm() { WebForm.reset(); }

void SetDownloadNotifyWindow(HWND window) { DownloadNotifyWindow = window; }

TDownloadLimits& DownloadLimits() { return Limits; }

std::wstring DownloadProgressText(int64_t received, bool totalKnown, int32_t percent) {
    std::wstring text = GroupThousands(static_cast<unsigned long long>(std::max<int64_t>(received, 0)),
                                       LocaleThousandsSeparator()) +
                        L" " + MessageText(kMsgBytesReceived);
    if (totalKnown) text += L", " + IntToText(percent) + MessageText(kMsgPercentComplete);
    return text;
}

const std::wstring& LastDownloadFailure() { return DownloadFailure; }

const std::wstring& LastDownloadDoubt() { return DownloadDoubt; }

bool DownloadUrlToFile(const std::wstring& url, const std::wstring& fileName, const TProxySettings& proxy,
                       bool resume, TDownloadProgress progress) {
    if (!WebForm) return Failed(L"no download form on this thread");
    DownloadProgressCallback = std::move(progress);
    RunningPercent = 0;
    RunningBytes = -1;
    DownloadDoubt.clear();
    bool fetched = false;
    bool available = false;
    if (UseMonikerDownload) {
        available = true;
        fetched = MonikerDownload(url, fileName, resume, available);
        if (!available) {
            UseMonikerDownload = false;
            AppendLogLine(L"      The system has no URL moniker: downloads go through the HTTP client");
        }
    }
    if (!available) fetched = HttpDownload(url, fileName, proxy, resume);
    if (fetched) DownloadFailure.clear();
    return fetched;
}

}  // namespace kf
