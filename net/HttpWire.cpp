// The wire side of the HTTP client: the request header it writes, and the
// response it reads: header lines, the status line and the fields that
// matter, and the body framed by its length, by chunks or by the close.
#include "net/HttpProt.h"

#include "engine/core/Text.h"
#include "net/ByteStreams.h"
#include "net/HttpSyntax.h"
#include "net/NetHelpers.h"
#include "net/NetLogger.h"
#include "net/SocketError.h"

#include <oleauto.h>

#include <algorithm>

namespace kf {

namespace {

// The longest header line, and the most header bytes, a response may send.
constexpr size_t kMaxHeaderBytes = 65536;
// A receive takes up to this much: each is a trip through the system (under
// Wine, through its server), so a larger one takes fewer of them.
constexpr size_t kReceiveSize = 1024 * 1024;

// Each byte one character of the same value (never sign-extended).
std::wstring Widen(std::string_view bytes) {
    std::wstring text(bytes.size(), L'\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(), [](char c) { return static_cast<unsigned char>(c); });
    return text;
}

// The bytes of a header value widened by Widen.
std::string Narrow(std::wstring_view text) {
    std::string bytes(text.size(), '\0');
    std::transform(text.begin(), text.end(), bytes.begin(), [](wchar_t c) { return static_cast<char>(c); });
    return bytes;
}

std::wstring Rfc1123Date(double dateTime) {
    static const wchar_t* const kDays[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    static const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                             L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(dateTime, &time)) return {};
    wchar_t text[64];
    swprintf(text, 64, L"%ls, %02u %ls %04u %02u:%02u:%02u GMT", kDays[time.wDayOfWeek % 7], time.wDay,
             kMonths[(time.wMonth + 11) % 12], time.wYear, time.wHour, time.wMinute, time.wSecond);
    return text;
}

// A Content-Length value: digits, or a list of one value repeated; -1
// for anything else.
int64_t ParseContentLength(const std::wstring& value) {
    int64_t result = -1;
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = std::min(value.find(L',', start), value.size());
        std::wstring item = Trim(value.substr(start, comma - start));
        if (item.empty() || item.size() > 18 || item.find_first_not_of(L"0123456789") != std::wstring::npos) return -1;
        int64_t length = std::stoll(item);
        if (result >= 0 && length != result) return -1;
        result = length;
        start = comma + 1;
    }
    return result;
}

// The codings of a Transfer-Encoding value, lower-cased and trimmed.
std::vector<std::wstring> CodingList(const std::wstring& value) {
    std::vector<std::wstring> codings;
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = std::min(value.find(L',', start), value.size());
        codings.push_back(Trim(value.substr(start, comma - start)));
        start = comma + 1;
    }
    return codings;
}

// An authorization line as the log shows it: the scheme, never the credentials.
std::wstring MaskedForLog(const std::wstring& line) {
    if (!StartsWithText(line, L"Authorization:") && !StartsWithText(line, L"Proxy-Authorization:")) return line;
    size_t colon = line.find(L':');
    size_t scheme = line.find_first_not_of(L' ', colon + 1);
    size_t end = line.find(L' ', scheme);
    return line.substr(0, end == std::wstring::npos ? line.size() : end) + L" ********";
}

}  // namespace

// --- the request ---

void THttpCli::SendRequest(const std::wstring& method, const std::wstring& version) {
    if (OnRequestHeaderBegin) OnRequestHeaderBegin(this);
    bool withBody = requestType_ == THttpRequest::httpPOST || requestType_ == THttpRequest::httpPUT;
    std::vector<std::wstring> lines;
    auto add = [&](const wchar_t* name, const std::wstring& value) {
        if (!value.empty()) lines.push_back(name + value);
    };
    lines.push_back(method + L" " + Widen(EncodeRequestTarget(requestTarget_)) + L" HTTP/" + version);
    add(L"From: ", Sender);
    add(L"Accept: ", Accept);
    add(L"Referer: ", Reference);
    add(L"Connection: ", requestConnection_);
    add(L"Accept-Language: ", AcceptLanguage);
    if (requestType_ != THttpRequest::httpHEAD) add(L"Accept-Encoding: ", contentCoding_.HeaderText());
    if (withBody) add(L"Content-Type: ", ContentTypePost);
    add(L"User-Agent: ", Agent);
    add(L"Host: ", originHost_ + (originPort_.empty() || originPort_ == L"80" ? L"" : L":" + originPort_));
    if (NoCache) lines.push_back(L"Pragma: no-cache");
    add(L"Proxy-Connection: ", requestProxyConnection_);
    if (withBody) {
        bool negotiating = auth_[0].Ntlm == 1 || auth_[1].Ntlm == 1;
        int64_t length = negotiating ? 0 : SendStream->Size() - SendStream->Position();
        lines.push_back(L"Content-Length: " + std::to_wstring(length));
    }
    if (ModifiedSince != 0) add(L"If-Modified-Since: ", Rfc1123Date(ModifiedSince));
    AddAuthorizationLines(lines, method);
    add(L"Cookie: ", Cookie);
    rangeFirst_ = rangeLast_ = rangeSuffix_ = -1;
    if (!rangeBegin_.empty() || !rangeEnd_.empty()) {
        lines.push_back(L"Range: bytes=" + rangeBegin_ + L"-" + rangeEnd_);
        long long first = 0, last = 0;
        bool hasLast = TryTextToInt(rangeEnd_, last);
        if (rangeBegin_.empty()) {
            rangeSuffix_ = hasLast ? last : 0;
        } else {
            rangeFirst_ = TryTextToInt(rangeBegin_, first) ? first : 0;
            if (hasLast) rangeLast_ = last;
        }
    }
    acceptRanges_.clear();
    if (LogEnabled(TLogOption::loProtSpecInfo)) {
        std::wstring text = std::to_wstring(lines.size()) + L" header lines to send";
        for (const std::wstring& line : lines) text += L"\r\n" + MaskedForLog(line);
        WriteLog(TLogOption::loProtSpecInfo, text);
    }
    if (OnBeforeHeaderSend) OnBeforeHeaderSend(this, method, lines);
    std::string block;
    auto write = [&](std::wstring line) {
        if (OnCommand) OnCommand(this, line);
        // One line each: a value must never start a header line of its own.
        if (HasControlCharacter(line, true))
            throw EHttpException(L"Control character in request header refused", httperrUnsafeText);
        block += WideToAnsi(line) + "\r\n";
    };
    for (const std::wstring& line : lines) write(line);
    if (OnRequestHeaderEnd) OnRequestHeaderEnd(this);
    write(L"");
    socket_->Send(block.data(), static_cast<int>(block.size()));
    WriteLog(TLogOption::loProtSpecInfo, L"SendRequest Done");
}

// --- receiving ---

// One receive per data message (the socket is told so): each receive asks
// the system for the next message, which comes at once when bytes are left
// or arrive later. Receiving on until the socket is empty would leave a
// message behind for every byte that came in meanwhile, each of them a wait
// and a receive that finds nothing.
void THttpCli::DataAvailable(uint16_t) {
    if (recvChunk_.empty()) recvChunk_.resize(kReceiveSize);
    int count = socket_->Receive(recvChunk_.data(), static_cast<int>(recvChunk_.size()));
    // What arrives when no answer is read belongs to none.
    if (count > 0 && !ReadingAnswer()) return DropConnection();
    if (count <= 0) {
        WriteLog(TLogOption::loProtSpecInfo, L"**data available. Len=" + std::to_wstring(count));
        // A reset is no end: a body that only the close ends is cut by it.
        int error = socket_->LastError;
        if (count < 0 && (error == WSAECONNRESET || error == WSAECONNABORTED) && ReadingAnswer() && requestError_ == 0) {
            requestError_ = static_cast<uint16_t>(error);
            reasonPhrase_ = WinsockErrorText(error) + L" (Error #" + std::to_wstring(error) + L")";
        }
        return;
    }
    WriteLog(TLogOption::loProtSpecInfo, L"Data available. Len=" + std::to_wstring(count));
    try {
        Received(recvChunk_.data(), static_cast<size_t>(count));
    } catch (const EHttpException& e) {
        FailRequest(e.ErrorCode(), e.Message());
    } catch (const EEngineError& e) {
        FailRequest(httperrAborted, e.Message());
    }
}

// An answer is read from the request's sending until its end; a HEAD
// answer ends with its header.
bool THttpCli::ReadingAnswer() const {
    bool waiting = state_ == THttpCliState::httpWaitingHeader || state_ == THttpCliState::httpWaitingBody;
    return requestType_ != THttpRequest::httpABORT && reader_ != TReader::None && waiting;
}

void THttpCli::DropConnection() {
    recvBuffer_.clear();
    if (socket_->State() == TSocketState::wsClosed) return;
    WriteLog(TLogOption::loProtSpecInfo, L"Bytes after the answer: connection dropped");
    if (OnDataPush) OnDataPush(this, 0);
    socket_->Abort();
}

void THttpCli::Received(const char* data, size_t count) {
    answerStarted_ = true;
    if (reader_ == TReader::Body && recvBuffer_.empty()) {
        // The body goes from the receive to the document without a copy.
        if (BodyBytes(data, count) < count) DropConnection();
        return;
    }
    recvBuffer_.append(data, count);
    if (reader_ == TReader::Body)
        ProcessBody();
    else
        ProcessLines();
}

void THttpCli::ProcessLines() {
    // The lines are taken from a copy: a handler may clear the buffer, and
    // erasing each line from its front would cost the square of its size.
    std::string data = std::move(recvBuffer_);
    recvBuffer_.clear();
    size_t start = 0;
    auto reading = [this] {
        bool waiting = state_ == THttpCliState::httpWaitingHeader || state_ == THttpCliState::httpWaitingBody;
        return reader_ == TReader::Header && waiting;
    };
    while (start < data.size() && reading()) {
        size_t lf = data.find('\n', start);
        size_t length = (lf == std::string::npos ? data.size() : lf) - start;
        if (length > kMaxHeaderBytes) throw EHttpException(L"HTTP header line too long", httperrHeaderTooLong);
        if (lf == std::string::npos) break;
        headerLine_.assign(data, start, length);
        if (!headerLine_.empty() && headerLine_.back() == '\r') headerLine_.pop_back();
        start = lf + 1;
        WriteLog(TLogOption::loProtSpecDump, L">|" + Widen(headerLine_) + L"|");
        ProcessHeaderLine();
    }
    if (start == data.size()) return;
    recvBuffer_.insert(0, data, start);
    if (reader_ == TReader::Body && state_ == THttpCliState::httpWaitingBody)
        ProcessBody();
    else if (!reading())
        DropConnection();
}

void THttpCli::ProcessHeaderLine() {
    if (headerLineNo_ == 0) {
        headerInProgress_ = true;
        if (OnHeaderBegin) OnHeaderBegin(this);
    } else if (headerLineNo_ == -1) {
        headerLineNo_ = 0;
    }
    ++headerLineNo_;
    headerBytes_ += headerLine_.size() + 2;
    if (headerBytes_ > kMaxHeaderBytes) throw EHttpException(L"HTTP header too long", httperrHeaderTooLong);
    std::wstring line = Widen(headerLine_);
    if (headerLineNo_ == 1 && (StartsWithText(line, L"<HTML>") || StartsWithText(line, L"<!DOCTYPE"))) {
        // A server that sends no header: the document runs until the close.
        if (contentType_.empty()) contentType_ = L"text/html";
        SetState(THttpCliState::httpWaitingBody);
        reader_ = TReader::Body;
        headerInProgress_ = false;
        if (OnHeaderEnd) OnHeaderEnd(this);
        ++bodyCallCount_;
        BeginDocument();
        GetBodyLineNext(nullptr, 0);
        return;
    }
    if (line.empty() && headerLineNo_ > 1) return EndOfHeader();
    receivedHeader_.push_back(line);
    if (headerLineNo_ == 1) {
        if (!line.starts_with(L"HTTP/1.0") && !line.starts_with(L"HTTP/1.1") && OnDataPush2) OnDataPush2(this);
        ParseStatusLine();
    } else if (size_t colon = line.find(L':'); colon != std::wstring::npos) {
        std::wstring name = line.substr(0, colon);
        // "Name :" would hide a field that frames the body from this reader
        // but not from others.
        if (name.empty() || name.find_first_of(L" \t") != std::wstring::npos)
            throw EHttpException(L"Blank in the name of a header field", httperrBadFraming);
        size_t value = line.find_first_not_of(L" \t", colon + 1);
        // An interim answer's fields are not the final answer's.
        if (statusCode_ >= 200)
            HeaderField(LowerCase(name), value == std::wstring::npos ? L"" : line.substr(value));
    }
    if (OnHeaderData) OnHeaderData(this);
}

void THttpCli::ParseStatusLine() {
    int status = StatusLineCode(headerLine_);
    if (status < 0) throw EHttpException(L"Malformed status line in the answer", httperrNoStatusCode);
    std::wstring line = Widen(headerLine_);
    responseVersion_ = line.substr(5, 3);
    closeReq_ = requestVer_ == L"1.0" || responseVersion_ == L"1.0";
    WriteLog(TLogOption::loProtSpecDump, std::wstring(L"FCloseReq=") + (closeReq_ ? L"1" : L"0"));
    statusCode_ = status;
    reasonPhrase_ = line.size() > 13 ? line.substr(13) : L"";
}

void THttpCli::HeaderField(const std::wstring& name, const std::wstring& value) {
    if (name == L"location") {
        // Only a redirect leads elsewhere; what the server sent goes out
        // with its bytes escaped, never widened or as control characters. A
        // fragment belongs to the client: it is never sent.
        bool redirect = statusCode_ >= 300 && statusCode_ < 400 && statusCode_ != 304;
        std::string target = Narrow(value.substr(0, value.find(L'#')));
        if (redirect || requestType_ == THttpRequest::httpPUT) LocationLine(Widen(EncodeTargetBytes(target)));
    } else if (name == L"content-length") {
        ContentLengthField(value);
    } else if (name == L"transfer-encoding") {
        // Several lines make one list.
        transferEncoding_ += (transferEncoding_.empty() ? L"" : L", ") + LowerCase(value);
    } else if (name == L"content-range") {
        contentRange_ = value;
        TContentRange range;
        if (ParseContentRange(value, range)) {
            ContentRangeBegin = std::to_wstring(range.First);
            ContentRangeEnd = std::to_wstring(range.Last);
        }
    } else if (name == L"accept-ranges") {
        acceptRanges_ = value;
    } else if (name == L"content-type") {
        contentType_ = LowerCase(value);
    } else if (name == L"www-authenticate" || name == L"proxy-authenticate") {
        authChallenges_.push_back(value);
    } else if (name == L"set-cookie") {
        bool accept = true;
        if (OnCookie) OnCookie(this, value, accept);
    } else if (name == L"connection" || name == L"proxy-connection") {
        std::wstring mode = LowerCase(Trim(value));
        if (mode == L"close") closeReq_ = true;
        if (mode == L"keep-alive") closeReq_ = false;
    } else if (name == L"content-encoding") {
        contentEncoding_ = value;
    }
}

// A length that is no number, or one that contradicts an earlier one,
// leaves no way to tell where the document ends.
void THttpCli::ContentLengthField(const std::wstring& value) {
    int64_t length = ParseContentLength(value);
    if (length < 0) throw EHttpException(L"Invalid Content-Length in the answer", httperrBadFraming);
    if (contentLength_ >= 0 && contentLength_ != length)
        throw EHttpException(L"Conflicting Content-Length values in the answer", httperrBadFraming);
    contentLength_ = length;
}

// A body comes in chunks, with a length, or until the close. Codings other
// than chunked would end up in the document, and chunks with a length too
// leave two answers to where it ends.
void THttpCli::CheckFraming() {
    chunked_ = false;
    if (transferEncoding_.empty()) return;
    if (CodingList(transferEncoding_) != std::vector<std::wstring>{L"chunked"})
        throw EHttpException(L"Unsupported Transfer-Encoding in the answer", httperrBadFraming);
    if (contentLength_ >= 0)
        throw EHttpException(L"Both Transfer-Encoding and Content-Length in the answer", httperrBadFraming);
    chunked_ = true;
}

bool THttpCli::BodyFollows() const {
    if (requestType_ == THttpRequest::httpHEAD || contentLength_ == 0) return false;
    // These answers never carry a body, whatever length they name.
    if (statusCode_ < 200 || statusCode_ == 204 || statusCode_ == 304) return false;
    return contentLength_ > 0 || chunked_ || (statusCode_ != 301 && statusCode_ != 302);
}

void THttpCli::EndOfHeader() {
    WriteLog(TLogOption::loProtSpecInfo, L"End of header");
    if (statusCode_ < 200) {
        // Nothing here asks to switch protocols: what follows is not HTTP.
        if (statusCode_ == 101) throw EHttpException(L"Unexpected change of protocol in the answer", httperrBadFraming);
        // Interim answers (100 Continue, 103 Early Hints...) come before the answer.
        receivedHeader_.clear();
        headerLineNo_ = -1;
        return;
    }
    headerInProgress_ = false;
    if (OnHeaderEnd) OnHeaderEnd(this);
    if (state_ == THttpCliState::httpReady) {
        recvBuffer_.clear();
        return;
    }
    bool noBody = requestType_ == THttpRequest::httpHEAD || statusCode_ < 200 || statusCode_ == 204 ||
                  statusCode_ == 304;
    if (!noBody) CheckFraming();
    if (!BodyFollows()) {
        bool head = requestType_ == THttpRequest::httpHEAD;
        if (head) {
            recvBuffer_.clear();
            SetState(THttpCliState::httpWaitingBody);
        }
        reader_ = TReader::None;
        if (relocationPending_)
            StartRelocation();
        else if (closeReq_)
            CloseWhenSent();
        else if (head)
            PostReady();
        else
            FinishRequest();
        return;
    }
    std::wstring ext = LowerCase(documentName_.substr(std::min(documentName_.size(), documentName_.rfind(L'.'))));
    if ((ext == L".exe" || ext.empty()) && contentType_ == L"text/html") documentName_ = ChangeExt(documentName_, L"htm");
    SetState(THttpCliState::httpWaitingBody);
    reader_ = TReader::Body;
}

// --- the body ---

bool THttpCli::BodyIncomplete() const {
    if (chunked_) return !chunks_.Done();
    return contentLength_ >= 0 && bodyCount_ < contentLength_;
}

void THttpCli::ProcessBody() {
    std::string data = std::move(recvBuffer_);
    recvBuffer_.clear();
    // What follows a complete body belongs to no answer.
    if (BodyBytes(data.data(), data.size()) < data.size()) DropConnection();
}

size_t THttpCli::BodyBytes(const char* data, size_t length) {
    if (bodyCallCount_++ == 0) BeginDocument();
    if (chunked_) return ChunkedBody(data, length);
    // The rest of a length compared as 64 bits: a size_t of 32 would cut it.
    if (contentLength_ >= 0 && static_cast<uint64_t>(contentLength_ - bodyCount_) < length)
        length = static_cast<size_t>(contentLength_ - bodyCount_);
    GetBodyLineNext(data, length);
    return length;
}

void THttpCli::BeginDocument() {
    chunks_.Reset();
    WriteLog(TLogOption::loProtSpecInfo, L"DocBegin");
    if (OnDocBegin) OnDocBegin(this);
    contentCoding_.Prepare(contentEncoding_);
    if (statusCode_ == 206) CheckPartialAnswer();
    if (statusCode_ == 200 && rangeFirst_ >= 0) {
        // The server sent the whole document: it replaces the partial one
        // instead of being appended to it.
        int64_t position = ReceiveStream ? ReceiveStream->Position() : -1;
        if (position < rangeFirst_) throw EHttpException(L"Server ignored the byte range asked for", httperrRangeIgnored);
        WriteLog(TLogOption::loProtSpecInfo, L"Byte range ignored: the whole document is received");
        ReceiveStream->SetSize(position - rangeFirst_);
        ReceiveStream->Seek(position - rangeFirst_);
    }
    streamStartSize_ = ReceiveStream ? ReceiveStream->Size() : 0;
}

// A partial answer is the range asked for: from its first byte (to the end
// of the document when no last byte was asked), or the last bytes of a
// suffix range, with as many bytes as the range holds.
void THttpCli::CheckPartialAnswer() {
    TContentRange range;
    if (rangeFirst_ < 0 && rangeSuffix_ < 0)
        throw EHttpException(L"Partial answer to a request for the whole document", httperrRangeIgnored);
    if (!ParseContentRange(contentRange_, range))
        throw EHttpException(L"Partial answer without a valid Content-Range", httperrRangeIgnored);
    bool matches;
    if (rangeSuffix_ >= 0) {
        matches = range.Total >= 0 && range.Last == range.Total - 1 &&
                  range.First == std::max<int64_t>(range.Total - rangeSuffix_, 0);
    } else {
        bool toTheEnd = rangeLast_ < 0 ? range.Total < 0 || range.Last == range.Total - 1 : range.Last <= rangeLast_;
        matches = range.First == rangeFirst_ && toTheEnd;
    }
    if (!matches) throw EHttpException(L"Server sent another byte range than the one asked for", httperrRangeIgnored);
    rangeLength_ = range.Last - range.First + 1;
    if (contentLength_ >= 0 && contentLength_ != rangeLength_)
        throw EHttpException(L"Content-Length and Content-Range of the answer disagree", httperrBadFraming);
    // A range ended by the close ends with its last byte.
    if (contentLength_ < 0 && !chunked_) contentLength_ = rangeLength_;
}

void THttpCli::GetBodyLineNext(const char* data, size_t len) {
    if (len > 0) DeliverBody(data, len);
    if (reader_ == TReader::Body && contentLength_ >= 0 && bodyCount_ == contentLength_) {
        WriteLog(TLogOption::loProtSpecInfo, L"End of document");
        EndDocument();
    }
}

void THttpCli::DeliverBody(const char* data, size_t len) {
    bodyCount_ += static_cast<int64_t>(len);
    receivedCount_ += static_cast<int64_t>(len);
    contentCoding_.Write(data, len);
}

size_t THttpCli::ChunkedBody(const char* data, size_t len) {
    size_t used = chunks_.Feed(data, len, [this](const char* part, size_t count) {
        if (reader_ == TReader::Body) DeliverBody(part, count);
    });
    if (!chunks_.Error().empty()) throw EHttpException(chunks_.Error(), httperrBadChunk);
    if (chunks_.Done() && reader_ == TReader::Body) {
        if (statusCode_ == 206 && bodyCount_ != rangeLength_)
            throw EHttpException(L"Partial answer of another length than its Content-Range", httperrBadFraming);
        WriteLog(TLogOption::loProtSpecInfo, L"httpChunkDone, end of document");
        EndDocument();
    }
    return used;
}

void THttpCli::EndDocument(bool complete) {
    bodyCallCount_ = 0;
    reader_ = TReader::None;
    SetState(THttpCliState::httpBodyReceived);
    contentCoding_.Complete();
    if (!contentEncoding_.empty() && LogEnabled(TLogOption::loProtSpecInfo))
        WriteLog(TLogOption::loProtSpecInfo, contentEncoding_ + L" content uncompressed from " +
                                                 std::to_wstring(bodyCount_) + L" bytes to " +
                                                 std::to_wstring(ReceiveStream ? ReceiveStream->Size() : 0) + L" bytes");
    WriteLog(TLogOption::loProtSpecInfo, L"DocEnd");
    if (OnDocEnd) OnDocEnd(this);
    if (!complete || state_ != THttpCliState::httpBodyReceived) return;  // closed, aborted or restarted
    if (relocationPending_)
        StartRelocation();
    else if (closeReq_)
        CloseWhenSent();
    else
        FinishRequest();
}

}  // namespace kf
