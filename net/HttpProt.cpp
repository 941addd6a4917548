#include "net/HttpProt.h"

#include "engine/core/Text.h"
#include "net/ByteStreams.h"
#include "net/NetHelpers.h"
#include "net/NetLogger.h"
#include "net/SocketError.h"

#include <algorithm>

namespace kf {

namespace {

const wchar_t* const kStateNames[] = {
    L"httpReady", L"httpNotConnected", L"httpConnected", L"httpDnsLookup", L"httpDnsLookupDone",
    L"httpWaitingHeader", L"httpWaitingBody", L"httpBodyReceived", L"httpWaitingProxyConnect", L"httpClosing",
    L"httpAborting"};

std::wstring OrDefault(const std::wstring& value, const wchar_t* fallback) { return value.empty() ? fallback : value; }

// Room for the data that arrives between two receive notifications: the
// fewer notifications a document takes, the faster it comes.
constexpr int kSystemReceiveBuffer = 4 << 20;

std::wstring WithoutFragment(const std::wstring& text) { return text.substr(0, text.find(L'#')); }

// How often the synchronous wait raises OnWaiting at most.
constexpr uint32_t kWaitingInterval = 100;

}  // namespace

THttpCli::THttpCli()
    : socket_(std::make_unique<TWSocket>()),
      contentCoding_([this] { return ReceiveStream; },
                     [this](const char* data, size_t count) {
                         if (OnDocData) OnDocData(this, data, static_cast<int>(count));
                     }) {
    AcquireWindow();
    InstallSocketHandlers();
    socket_->ComponentOptions |= wsoNoReceiveLoop;
}

THttpCli::~THttpCli() {
    SetIcsLogger(nullptr);
    ReleaseWindowOnce();
}

void THttpCli::InstallSocketHandlers() {
    socket_->OnSessionConnected = [this](TCustomWSocket*, uint16_t error) { SessionConnected(error); };
    socket_->OnSessionClosed = [this](TCustomWSocket*, uint16_t error) { SessionClosed(error); };
    socket_->OnDataAvailable = [this](TCustomWSocket*, uint16_t error) { DataAvailable(error); };
    socket_->OnDataSent = [this](TCustomWSocket*, uint16_t error) { DataSent(error); };
    socket_->OnDnsLookupDone = [this](TCustomWSocket*, uint16_t error) { DnsLookupDone(error); };
    socket_->OnAbortRequest = [this] { AbortAfterException(); };
    socket_->OnChangeState = [this](TCustomWSocket*, TSocketState, TSocketState state) {
        if (state == TSocketState::wsOpened) socket_->SetSystemReceiveBuffer(kSystemReceiveBuffer);
    };
    socket_->OnSocksConnected = [this](TCustomWSocket* socket, uint16_t error) {
        if (OnSocksConnected) OnSocksConnected(socket, error);
    };
    socket_->OnSocksError = [this](TCustomWSocket* socket, int error, const std::wstring& msg) {
        if (OnSocksError) OnSocksError(socket, error, msg);
    };
}

void THttpCli::SetMultiThreaded(bool value) {
    socket_->SetMultiThreaded(value);
    TIcsWndControl::SetMultiThreaded(value);
}

void THttpCli::AttachToThread() {
    TIcsWndControl::AttachToThread();
    socket_->AttachToThread();
}

void THttpCli::DetachFromThread() {
    TIcsWndControl::DetachFromThread();
    socket_->DetachFromThread();
}

void THttpCli::AcquireMessageNumbers() {
    TIcsWndControl::AcquireMessageNumbers();
    for (UINT* number : {&msgRequestDone_, &msgReady_, &msgLogin_}) *number = TakeMessageNumber();
}

void THttpCli::ReleaseMessageNumbers() {
    for (UINT* number : {&msgRequestDone_, &msgReady_, &msgLogin_}) GiveBackMessageNumber(*number);
    TIcsWndControl::ReleaseMessageNumbers();
}

void THttpCli::AbortAfterException() {
    try {
        Abort();
    } catch (...) {
        // The background exception is what gets reported; a failing abort adds nothing.
    }
}

// --- properties ---

void THttpCli::SetRequestVer(const std::wstring& value) {
    if (value == requestVer_) return;
    if (value != L"1.0" && value != L"1.1") throw EHttpException(L"Insupported HTTP version", httperrVersion);
    requestVer_ = value;
}

unsigned THttpCli::Options() const {
    unsigned options = options_ & ~(httpoEnableContentCoding | httpoUseQuality);
    if (contentCoding_.Enabled) options |= httpoEnableContentCoding;
    if (contentCoding_.UseQuality()) options |= httpoUseQuality;
    return options;
}

void THttpCli::SetOptions(unsigned value) {
    options_ = value;
    contentCoding_.Enabled = (value & httpoEnableContentCoding) != 0;
    contentCoding_.SetUseQuality((value & httpoUseQuality) != 0);
}

void THttpCli::SetIcsLogger(TIcsLogger* logger) {
    socket_->SetIcsLogger(logger);
    logger_ = logger;
}

uint32_t THttpCli::ClockTick() const { return TickNow(); }

bool THttpCli::LogEnabled(TLogOption option) const { return logger_ && logger_->Enabled(option); }

void THttpCli::WriteLog(TLogOption option, const std::wstring& text) {
    if (LogEnabled(option)) logger_->WriteLine(this, option, text);
}

// --- starting a request ---

void THttpCli::Get() {
    locationChangeCurCount_ = 0;
    RunRequest(THttpRequest::httpGET);
}

void THttpCli::Head() {
    locationChangeCurCount_ = 0;
    RunRequest(THttpRequest::httpHEAD);
}

void THttpCli::Post() { RunRequest(THttpRequest::httpPOST); }
void THttpCli::Put() { RunRequest(THttpRequest::httpPUT); }
void THttpCli::Del() { RunRequest(THttpRequest::httpDELETE); }

void THttpCli::StartRequest(THttpRequest rq) {
    if (rq != THttpRequest::httpCLOSE && state_ != THttpCliState::httpReady)
        throw EHttpException(L"HTTP component " + Name + L" is busy", httperrBusy);
    if ((rq == THttpRequest::httpPOST || rq == THttpRequest::httpPUT) && !SendStream)
        throw EHttpException(L"HTTP component has nothing to post or put", httperrNothingToPost);
    requestDone_ = false;
    ++requestSerial_;
    if (rq == THttpRequest::httpCLOSE) {
        statusCode_ = 200;
        reasonPhrase_ = L"OK";
        SetState(THttpCliState::httpClosing);
        if (socket_->State() == TSocketState::wsClosed) {
            relocationPending_ = false;
            requestType_ = rq;
            ClearResponse();
            PostReady();
        } else {
            socket_->CloseLater();
        }
        return;
    }
    requestType_ = rq;
    ClearResponse();
    requestUser_ = Username;
    requestPassword_ = Password;
    requestConnection_ = Connection;
    requestProxyConnection_ = ProxyConnection;
    // The range goes out with this request (and its retries) only.
    rangeBegin_ = std::exchange(ContentRangeBegin, std::wstring());
    rangeEnd_ = std::exchange(ContentRangeEnd, std::wstring());
    streamStartSize_ = ReceiveStream ? ReceiveStream->Size() : 0;
    StartTarget();
    bool connected = socket_->State() == TSocketState::wsConnected;
    bool sameConnection = connected && connectHost_ == openHost_ && connectPort_ == openPort_ && scheme_ == openScheme_;
    PresetAuthStates(!sameConnection);
    retriedClosed_ = false;
    keptConnection_ = sameConnection;
    if (sameConnection) return SessionConnected(0);
    if (connected) socket_->Abort();
    SetState(THttpCliState::httpNotConnected);
    Login();
}

void THttpCli::StartTarget() {
    if (!Proxy.empty()) {
        TUrlParts url = ParseURL(WithoutFragment(URL));
        originHost_ = url.Host;
        originPort_ = OrDefault(url.Port, L"80");
        documentName_ = url.Path;
        if (!url.User.empty()) requestUser_ = url.User;
        if (!url.Pass.empty()) requestPassword_ = url.Pass;
        requestTarget_ = OrDefault(url.Proto, L"http") + L"://" + url.Host + (url.Port.empty() ? L"" : L":" + url.Port) +
                         url.Path;
        scheme_ = url.Proto;
        TUrlParts proxy = ParseURL(Proxy);
        connectHost_ = proxy.Host;
        connectPort_ = OrDefault(proxy.Port, ProxyPort.c_str());
    } else {
        TUrlParts url = ParseURL(WithoutFragment(URL), requestTarget_);
        requestTarget_ = url.Path;
        originHost_ = url.Host;
        documentName_ = requestTarget_;
        scheme_ = url.Proto;
        if (!url.User.empty()) requestUser_ = url.User;
        if (!url.Pass.empty()) requestPassword_ = url.Pass;
        originPort_ = OrDefault(url.Port, L"80");
        connectHost_ = originHost_;
        connectPort_ = originPort_;
    }
    if (scheme_.empty()) scheme_ = L"http";
    if (requestTarget_.empty()) requestTarget_ = L"/";
    ExtractDocumentName();
}

void THttpCli::Login() {
    WriteLog(TLogOption::loProtSpecInfo, L"Login " + connectHost_);
    loginQueued_ = false;
    statusCode_ = 0;
    relocationPending_ = false;
    socket_->OnSessionClosed = [this](TCustomWSocket*, uint16_t error) { SessionClosed(error); };
    keptConnection_ = socket_->State() == TSocketState::wsConnected;
    if (keptConnection_) return SessionConnected(0);
    serverAddress_.clear();
    SetState(THttpCliState::httpDnsLookup);
    if (!SocksServer.empty() || !socket_->HttpTunnelServer().empty()) {
        // The proxy resolves the destination's name.
        serverAddress_ = connectHost_;
        return ConnectToServer();
    }
    try {
        socket_->SetLocalAddr(LocalAddr);
        socket_->DnsLookup(connectHost_);
    } catch (const EEngineError& e) {
        statusCode_ = 404;
        reasonPhrase_ = e.Message();
        sessionUp_ = false;
        SetState(THttpCliState::httpReady);
    }
}

void THttpCli::DnsLookupDone(uint16_t errCode) {
    if (errCode != 0) {
        if (state_ == THttpCliState::httpAborting) return;
        requestError_ = errCode;
        statusCode_ = 404;
        reasonPhrase_ = L"can't resolve hostname to IP address";
        return SessionClosed(errCode);
    }
    serverAddress_ = socket_->LookupResult();
    ConnectToServer();
}

void THttpCli::ConnectToServer() {
    SetState(THttpCliState::httpDnsLookupDone);
    try {
        ConfigureSocket();
    } catch (const EEngineError& e) {
        statusCode_ = 404;
        reasonPhrase_ = e.Message();
        return SessionClosed(0);
    }
    openHost_ = connectHost_;
    openPort_ = connectPort_;
    openScheme_ = scheme_;
    if (scheme_ != L"http") {
        requestError_ = static_cast<uint16_t>(socket_->LastError);
        statusCode_ = 501;
        reasonPhrase_ = L"Protocol \"" + scheme_ + L"\" not implemented";
        socket_->Close();
        return SessionClosed(requestError_);
    }
    ConnectSocket();
}

void THttpCli::ConfigureSocket() {
    socket_->SetAddr(serverAddress_);
    socket_->SetPort(connectPort_);
    socket_->SetProto(L"tcp");
    socket_->SetLocalAddr(LocalAddr);
    // A graceful close: with the default linger a close resets the
    // connection and drops whatever was still on its way.
    socket_->LingerOnOff = TSocketLingerOnOff::wsLingerOff;
    recvBuffer_.clear();
    bool limited = (options_ & httpoBandwidthControl) != 0;
    socket_->SetBandwidthLimit(limited ? BandwidthLimit : 0);
    if (limited) socket_->SetBandwidthSampling(BandwidthSampling);
    const std::function<void()> socksSettings[] = {
        [this] { socket_->SetSocksServer(SocksServer); },
        [this] { socket_->SetSocksPort(SocksPort); },
        [this] {
            if (!SocksLevel.empty()) socket_->SetSocksLevel(SocksLevel);
        },
    };
    for (const auto& apply : socksSettings) {
        try {
            apply();
        } catch (const ESocketException&) {
            if (!OnSocketError) throw;
            OnSocketError(this);
        }
    }
    socket_->SocksUsercode = SocksUsercode;
    socket_->SocksPassword = SocksPassword;
    socket_->SocksAuthentication = SocksAuthentication;
}

void THttpCli::ConnectSocket() {
    WriteLog(TLogOption::loProtSpecInfo, L"connect to " + serverAddress_ + L"/" + connectPort_);
    try {
        socket_->Connect();
    } catch (const EEngineError& e) {
        int code = socket_->LastError;
        requestError_ = static_cast<uint16_t>(code);
        statusCode_ = 404;
        reasonPhrase_ = L"can't connect: " + (code != 0 ? WinsockErrorText(code) + L" (Error #" + std::to_wstring(code) + L")"
                                                        : e.Message());
        socket_->Close();
        SessionClosed(requestError_);
    }
}

void THttpCli::ClearResponse() {
    receivedHeader_.clear();
    requestError_ = 0;
    documentName_.clear();
    statusCode_ = 0;
    receivedCount_ = bodyCount_ = bodySent_ = 0;
    recvBuffer_.clear();
    headerLineNo_ = 0;
    headerBytes_ = 0;
    bodyCallCount_ = 0;
    reader_ = TReader::None;
    contentLength_ = -1;
    contentType_.clear();
    transferEncoding_.clear();
    chunked_ = false;
    contentEncoding_.clear();
    contentRange_.clear();
    rangeLength_ = -1;
    sendingBody_ = readyPending_ = closeWhenSent_ = false;
    location_ = URL;
    authChallenges_.clear();
    closeReq_ = requestVer_ == L"1.0";
}

// --- the connection ---

void THttpCli::SessionConnected(uint16_t errCode) {
    WriteLog(TLogOption::loProtSpecInfo, L"SessionConnected");
    if (errCode != 0) {
        requestError_ = errCode;
        statusCode_ = 404;
        reasonPhrase_ = WinsockErrorText(errCode) + L" (Error #" + std::to_wstring(errCode) + L")";
        if (OnSessionConnected) OnSessionConnected(this);
        return;  // the socket reports the failed connection closed, which completes the request
    }
    relocationPending_ = false;
    sessionUp_ = true;
    answerStarted_ = false;
    SetState(THttpCliState::httpConnected);
    if (OnSessionConnected) OnSessionConnected(this);
    reader_ = TReader::Header;
    headerTick_ = ClockTick();
    SetState(THttpCliState::httpWaitingHeader);
    static const wchar_t* const kMethods[] = {L"", L"GET", L"POST", L"PUT", L"HEAD", L"DELETE", L""};
    try {
        SendRequest(kMethods[static_cast<int>(requestType_)], requestVer_);
        bool withBody = requestType_ == THttpRequest::httpPOST || requestType_ == THttpRequest::httpPUT;
        // An NTLM negotiation goes out with an empty body.
        if (withBody && auth_[0].Ntlm != 1 && auth_[1].Ntlm != 1) {
            if (OnSendBegin) OnSendBegin(this);
            sendingBody_ = true;
            readyPending_ = false;
            DataSent(0);
        }
    } catch (const EHttpException& e) {
        FailRequest(e.ErrorCode(), e.Message());
    } catch (const EEngineError&) {
        CloseConnection();
    }
}

void THttpCli::CloseConnection() {
    socket_->Close();
    sessionUp_ = false;
}

void THttpCli::CloseWhenSent() {
    // A close while the request is still going out would cut it short.
    if (sendingBody_)
        closeWhenSent_ = true;
    else
        socket_->CloseLater();
}

void THttpCli::DataSent(uint16_t) {
    if (!sendingBody_) return;
    if (bodySendBuffer_.empty()) bodySendBuffer_.resize(8192);
    size_t count = SendStream->Read(bodySendBuffer_.data(), bodySendBuffer_.size());
    if (count > 0) {
        bodySent_ += static_cast<int64_t>(count);
        if (OnSendData) OnSendData(this, bodySendBuffer_.data(), static_cast<int>(count));
        socket_->Send(bodySendBuffer_.data(), static_cast<int>(count));
        return;
    }
    sendingBody_ = false;
    headerTick_ = ClockTick();  // the answer is due from now
    if (OnSendEnd) OnSendEnd(this);
    if (closeWhenSent_) {
        closeWhenSent_ = false;
        socket_->CloseLater();
    }
    if (readyPending_) {
        readyPending_ = false;
        PostReady();
    }
}

void THttpCli::SessionClosed(uint16_t errCode) {
    WriteLog(TLogOption::loProtSpecInfo, L"SessionClosed Error: " + std::to_wstring(errCode));
    recvBuffer_.clear();
    if (RetryOnNewConnection(errCode)) return;
    if (errCode != 0) requestError_ = errCode;
    sessionUp_ = false;
    if (headerInProgress_) {
        // A header cut short is no answer, whatever its status line said.
        headerInProgress_ = false;
        if (requestError_ == 0) {
            requestError_ = httperrNoStatusCode;
            reasonPhrase_ = L"Connection closed before the end of the header";
        }
        if (OnHeaderEnd) OnHeaderEnd(this);
    }
    if (relocationPending_) return RelocateAfterClose(errCode);
    if (reader_ == TReader::Body) {
        // Only a body without a length of its own ends with the connection.
        if (BodyIncomplete()) {
            if (requestError_ == 0) {
                requestError_ = httperrBodyIncomplete;
                reasonPhrase_ = L"Connection closed before the end of the document";
            }
            reader_ = TReader::None;
            if (OnDocEnd) OnDocEnd(this);
        } else {
            EndDocument(false);
        }
    }
    if (OnSessionClosed) OnSessionClosed(this);
    if (state_ == THttpCliState::httpReady) return;
    if (requestError_ == 0 && statusCode_ == 0) {
        requestError_ = httperrNoStatusCode;
        reasonPhrase_ = L"HTTP no status code (connection closed prematurely)";
    }
    PostReady();
}

// A kept connection that the server closed while it was idle takes the
// request with it before any byte of the answer came: the request goes out
// once more, on a new connection (a POST never: it may have been acted on).
bool THttpCli::RetryOnNewConnection(uint16_t errCode) {
    bool closed = errCode == 0 || errCode == WSAECONNRESET || errCode == WSAECONNABORTED;
    if (!keptConnection_ || answerStarted_ || retriedClosed_ || !closed || relocationPending_ ||
        state_ != THttpCliState::httpWaitingHeader || requestType_ == THttpRequest::httpPOST)
        return false;
    WriteLog(TLogOption::loProtSpecInfo, L"Kept connection closed before the answer: a new connection");
    retriedClosed_ = true;
    requestError_ = 0;
    keptConnection_ = sessionUp_ = false;
    sendingBody_ = readyPending_ = closeWhenSent_ = false;
    reader_ = TReader::None;
    RewindStreams();
    PostLogin();
    return true;
}

void THttpCli::FailRequest(uint16_t code, const std::wstring& reason) {
    WriteLog(TLogOption::loProtSpecInfo, L"Request failed: " + reason);
    requestError_ = code;
    reasonPhrase_ = reason;
    relocationPending_ = false;
    reader_ = TReader::None;
    recvBuffer_.clear();
    if (socket_->State() != TSocketState::wsClosed)
        socket_->Abort();
    else
        PostReady();
}

// --- completion ---

void THttpCli::FinishRequest() {
    if (sendingBody_ && (statusCode_ == 401 || statusCode_ == 407))
        readyPending_ = true;
    else
        PostReady();
}

void THttpCli::PostReady() { PostToSelf(msgReady_); }

void THttpCli::PostLogin() {
    if (loginQueued_) return;
    loginQueued_ = true;
    PostToSelf(msgLogin_);
}

void THttpCli::SetState(THttpCliState newState) {
    if (newState == state_) return;
    state_ = newState;
    if (LogEnabled(TLogOption::loProtSpecInfo)) {
        int index = static_cast<int>(newState);
        WriteLog(TLogOption::loProtSpecInfo, std::wstring(L"State = ") + (index >= 0 && index <= 10 ? kStateNames[index] : L"INVALID STATE"));
    }
    if (OnStateChange) OnStateChange(this);
    if (newState == THttpCliState::httpReady) ReadyStep();
}

void THttpCli::ReadyStep() {
    readyTick_ = ClockTick();
    AdvanceAuthStates();
    bool resetNeeded = false;
    bool started = PrepareAuth(THttpAuthType::httpAuthNtlm, resetNeeded) ||
                   PrepareAuth(THttpAuthType::httpAuthDigest, resetNeeded) ||
                   PrepareAuth(THttpAuthType::httpAuthBasic, resetNeeded);
    if (!started) return PostRequestDone();
    if (statusCode_ == 401) {
        TAuthStates& proxy = auth_[1];
        if (closeReq_ || socket_->State() == TSocketState::wsClosed) {
            // A new connection must authenticate with the proxy again.
            if (proxy.Ntlm == 4) proxy.Ntlm = 1;
            else if (proxy.Digest == 2) proxy.Digest = 1;
            else if (proxy.Basic == 2) proxy.Basic = 1;
        } else {
            if (proxy.Ntlm != 0 && proxy.Ntlm < 4) proxy.Ntlm = 0;
            else if (proxy.Digest == 1) proxy.Digest = 0;
            else if (proxy.Basic == 1) proxy.Basic = 0;
        }
    }
    if (resetNeeded) {
        RewindStreams();
        std::wstring document = documentName_;
        ClearResponse();
        documentName_ = document;
    }
}

void THttpCli::PostRequestDone() {
    // A message that cannot be posted would leave the request without its end.
    if (!PostToSelf(msgRequestDone_, requestSerial_)) RequestDone();
}

void THttpCli::RequestDone() {
    WriteLog(TLogOption::loProtSpecInfo, L"RequestDone");
    requestDone_ = true;
    if (OnRequestDone) OnRequestDone(this, requestType_, requestError_);
}

void THttpCli::RewindStreams() {
    if (ReceiveStream && ReceiveStream->Size() != streamStartSize_) ReceiveStream->SetSize(streamStartSize_);
    if (SendStream && bodySent_ > 0) SendStream->Seek(SendStream->Position() - bodySent_);
    bodySent_ = 0;
}

void THttpCli::ExtractDocumentName() {
    std::wstring name = documentName_.substr(0, documentName_.find(L'?'));
    if (name.empty() || name.back() == L'/')
        name = L"document.htm";
    else
        name = name.substr(name.rfind(L'/') + 1).substr(0, 255);
    documentName_ = name;
}

// --- abort and the synchronous wait ---

void THttpCli::Abort() {
    // A request that has ended keeps its result: only its done message is
    // still on its way.
    if (state_ == THttpCliState::httpReady && !requestDone_) return;
    relocationPending_ = false;
    bodyCount_ = 0;
    recvBuffer_.clear();
    reader_ = TReader::None;
    if (state_ == THttpCliState::httpReady) {
        state_ = THttpCliState::httpAborting;
        if (socket_->State() != TSocketState::wsClosed) socket_->Abort();
        statusCode_ = 200;
        reasonPhrase_ = L"OK";
        requestError_ = 0;
        state_ = THttpCliState::httpReady;
        if (OnStateChange) OnStateChange(this);
        requestDone_ = true;
        if (OnRequestDone) OnRequestDone(this, requestType_, requestError_);
        return;
    }
    AbortActiveRequest(L"Connection aborted on request", httperrAborted);
}

void THttpCli::AbortActiveRequest(const wchar_t* reason, uint16_t error) {
    bool wasLookup = state_ == THttpCliState::httpDnsLookup;
    SetState(THttpCliState::httpAborting);
    statusCode_ = 404;
    reasonPhrase_ = reason;
    requestError_ = error;
    if (wasLookup) {
        try {
            socket_->CancelLookup();
        } catch (const EEngineError&) {
            // A lookup that finished meanwhile has nothing left to cancel.
        }
        SessionClosed(0);
    } else {
        socket_->Close();
    }
    SetState(THttpCliState::httpReady);
}

void THttpCli::RunRequest(THttpRequest rq) {
    requestTick_ = ClockTick();
    waitingTick_ = requestTick_ - kWaitingInterval;
    StartRequest(rq);
    if (!socket_->Activity()) socket_->CreateActivity();
    socket_->Activity()->SentTick = TickNow();
    WaitForRequest();
    RaiseRequestResult();
}

void THttpCli::WaitForRequest() {
    uint32_t timeoutMs = Timeout * 1000;
    DWORD step = std::clamp<DWORD>(timeoutMs / 10, 10, 1000);
    while (!requestDone_) {
        // A cancel is asked of a request still running, never of one ended.
        if (state_ != THttpCliState::httpReady) RaiseWaiting();
        if (requestDone_) break;
        if (MsgWaitForMultipleObjectsEx(0, nullptr, step, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0)
            PumpMessages();
        if (requestDone_) break;
        CheckWaitLimits(timeoutMs);
    }
}

void THttpCli::RaiseWaiting() {
    uint32_t now = ClockTick();
    if (!OnWaiting || ElapsedTicks(waitingTick_, now) < kWaitingInterval) return;
    waitingTick_ = now;
    OnWaiting(this);
}

void THttpCli::CheckWaitLimits(uint32_t timeoutMs) {
    uint32_t now = ClockTick();
    if (state_ == THttpCliState::httpReady) {
        // Only the done message is on its way; one that never comes must
        // not hold the caller for ever.
        if (ElapsedTicks(readyTick_, now) >= timeoutMs) RequestDone();
        return;
    }
    if (state_ == THttpCliState::httpAborting) return;
    if (Terminated()) return AbortWait(true);
    if (RequestTimeLimit != 0 && ElapsedTicks(requestTick_, now) >= uint64_t{RequestTimeLimit} * 1000) {
        relocationPending_ = false;
        return AbortActiveRequest(L"Request aborted: time limit reached", httperrTimeLimit);
    }
    // A header that trickles in keeps the connection busy, never done.
    if (reader_ == TReader::Header && state_ == THttpCliState::httpWaitingHeader && !sendingBody_ &&
        ElapsedTicks(headerTick_, now) >= timeoutMs) {
        relocationPending_ = false;
        return AbortActiveRequest(L"Request aborted: the answer's header took too long", httperrTimeLimit);
    }
    if (IdleTooLong(timeoutMs)) AbortWait(false);
}

bool THttpCli::IdleTooLong(uint32_t timeoutMs) const {
    return ElapsedTicks(socket_->Activity()->LatestActivityTick(), TickNow()) >= timeoutMs;
}

void THttpCli::AbortWait(bool terminated) {
    relocationPending_ = false;
    if (terminated)
        AbortActiveRequest(L"Request aborted", httperrAborted);
    else
        AbortActiveRequest(L"Request aborted on timeout", httperrTimeout);
}

void THttpCli::RaiseRequestResult() {
    if (requestError_ != 0) throw EHttpException(reasonPhrase_, requestError_);
    if (statusCode_ >= 400 && statusCode_ != 401 && statusCode_ != 407)
        throw EHttpException(reasonPhrase_, static_cast<uint16_t>(statusCode_));
}

void THttpCli::WndProc(TIcsMessage& msg) {
    if (msg.Msg == msgRequestDone_) {
        if (msg.WParam == requestSerial_ && !requestDone_) RequestDone();
    } else if (msg.Msg == msgReady_) {
        SetState(THttpCliState::httpReady);
    } else if (msg.Msg == msgLogin_) {
        Login();
    } else {
        TIcsWndControl::WndProc(msg);
    }
}

}  // namespace kf
