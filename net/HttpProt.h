#pragma once
// The HTTP client component: one HTTP/1.0 or 1.1 request at a time over its
// own socket, driven by the socket's events and its own posted messages, or
// synchronously (Get, Head) by a wait that handles messages until the
// request is done, the connection stays idle longer than Timeout, an
// answer's header takes longer than Timeout or the whole request longer
// than RequestTimeLimit. It
// follows redirects, answers Basic, Digest and NTLM challenges of servers
// and proxies, resumes by byte ranges and hands the body to ReceiveStream
// and OnDocData.
#include "net/ChunkDecoder.h"
#include "net/DigestAuth.h"
#include "net/HiddenWindowComponent.h"
#include "net/HttpContCod.h"
#include "net/NtlmMsgs.h"
#include "net/ThrottledWSocket.h"
#include "net/Url.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kf {

class TIcsLogger;
class TStream;
enum class TLogOption : int;

enum class THttpRequest { httpABORT, httpGET, httpPOST, httpPUT, httpHEAD, httpDELETE, httpCLOSE };
enum class THttpAuthType { httpAuthNone, httpAuthBasic, httpAuthNtlm, httpAuthDigest };
enum THttpCliOption : unsigned {
    httpoNoBasicAuth = 1, httpoNoNTLMAuth = 2, httpoBandwidthControl = 4,
    httpoEnableContentCoding = 8, httpoUseQuality = 16, httpoNoDigestAuth = 32,
};
enum class THttpCliState {
    httpReady, httpNotConnected, httpConnected, httpDnsLookup, httpDnsLookupDone, httpWaitingHeader,
    httpWaitingBody, httpBodyReceived, httpWaitingProxyConnect, httpClosing, httpAborting
};

// Request-done errors of the client; socket errors keep their WinSock codes.
enum THttpError : uint16_t {
    httperrBusy = 1, httperrNothingToPost = 2, httperrAborted = 3, httperrVersion = 5, httperrAuthState = 6,
    httperrTimeout = 8, httperrNoStatusCode = 9, httperrBodyIncomplete = 10, httperrHeaderTooLong = 11,
    httperrBadChunk = 12, httperrUnsafeText = 13, httperrRangeIgnored = 14, httperrBadFraming = 15,
    httperrTimeLimit = 16,
};

class EHttpException : public EEngineError {
public:
    EHttpException(std::wstring message, uint16_t code) : EEngineError(std::move(message)), code_(code) {}
    uint16_t ErrorCode() const { return code_; }

private:
    uint16_t code_;
};

class THttpCli;
using THttpNotify = std::function<void(THttpCli* sender)>;
using THttpDataEvent = std::function<void(THttpCli* sender, const void* buffer, int len)>;
using THttpRequestDone = std::function<void(THttpCli* sender, THttpRequest rqType, uint16_t errCode)>;
using THttpSessionEvent = std::function<void(THttpCli* sender)>;
using THttpCommandEvent = std::function<void(THttpCli* sender, std::wstring& line)>;
using THttpBeforeHeaderSend =
    std::function<void(THttpCli* sender, const std::wstring& method, std::vector<std::wstring>& headers)>;
using THttpCookieEvent = std::function<void(THttpCli* sender, const std::wstring& data, bool& accept)>;
using THttpLocationExceeded = std::function<void(THttpCli* sender, int count, bool& allowMore)>;
using THttpBeforeAuth = std::function<void(THttpCli* sender, THttpAuthType authType, bool proxyAuth,
                                           const std::wstring& authHdr, bool& allow)>;
using THttpDataPush = std::function<void(THttpCli* sender, uint16_t errCode)>;

class THttpCli : public TIcsWndControl {
public:
    THttpCli();
    ~THttpCli() override;

    // --- request settings ---
    std::wstring Name = L"HttpCli";
    std::wstring URL;
    std::wstring LocalAddr = L"0.0.0.0";
    std::wstring Proxy;
    std::wstring ProxyPort = L"80";
    std::wstring Sender;
    std::wstring Agent = L"Mozilla/4.0 (compatible; Kestrelforge)";
    std::wstring Accept = L"image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    std::wstring AcceptLanguage;
    std::wstring Reference;
    std::wstring Connection;
    std::wstring ProxyConnection;
    std::wstring Username, Password;
    std::wstring ProxyUsername, ProxyPassword;
    bool NoCache = false;
    double ModifiedSince = 0;  // a date and time in days since 1899-12-30; 0: none
    std::wstring Cookie;
    std::wstring ContentTypePost = L"application/x-www-form-urlencoded";
    // The range the next request asks for; afterwards the range the answer names.
    std::wstring ContentRangeBegin, ContentRangeEnd;
    bool FollowRelocation = true;
    int LocationChangeMaxCount = 5;
    THttpAuthType ServerAuth = THttpAuthType::httpAuthNone;
    THttpAuthType ProxyAuth = THttpAuthType::httpAuthNone;
    uint32_t BandwidthLimit = 10000;
    uint32_t BandwidthSampling = 1000;
    // Seconds of inactivity before a synchronous request is aborted; also
    // the longest an answer's header may take to arrive.
    uint32_t Timeout = 30;
    // Seconds a synchronous request may take in all, redirects and
    // authentication rounds included (0: no limit).
    uint32_t RequestTimeLimit = 0;
    // Copied to the socket before each connect; with a SOCKS server the
    // server also resolves the destination's name.
    std::wstring SocksServer, SocksLevel, SocksPort, SocksUsercode, SocksPassword;
    TSocksAuthentication SocksAuthentication = TSocksAuthentication::socksNoAuthentication;
    TStream* ReceiveStream = nullptr;
    TStream* SendStream = nullptr;

    const std::wstring& RequestVer() const { return requestVer_; }
    void SetRequestVer(const std::wstring& value);
    unsigned Options() const;
    void SetOptions(unsigned value);
    TIcsLogger* IcsLogger() const { return logger_; }
    void SetIcsLogger(TIcsLogger* logger);
    TWSocket& CtrlSocket() { return *socket_; }
    THttpContCodHandler& ContentCodingHnd() { return contentCoding_; }

    // --- results ---
    int StatusCode() const { return statusCode_; }
    const std::wstring& ReasonPhrase() const { return reasonPhrase_; }
    const std::vector<std::wstring>& ReceivedHeader() const { return receivedHeader_; }
    int64_t ReceivedCount() const { return receivedCount_; }
    int64_t ContentLength() const { return contentLength_; }
    const std::wstring& ContentType() const { return contentType_; }
    const std::wstring& TransferEncoding() const { return transferEncoding_; }
    const std::wstring& ContentEncoding() const { return contentEncoding_; }
    const std::wstring& Location() const { return location_; }
    const std::wstring& DocumentName() const { return documentName_; }
    const std::wstring& ResponseVersion() const { return responseVersion_; }
    const std::wstring& AcceptRanges() const { return acceptRanges_; }
    int LocationChangeCurCount() const { return locationChangeCurCount_; }
    THttpRequest RequestType() const { return requestType_; }
    THttpCliState State() const { return state_; }
    uint16_t RequestError() const { return requestError_; }

    // --- requests ---
    void Get();
    void Head();
    void Post();
    void Put();
    void Del();
    void Abort();
    virtual void StartRequest(THttpRequest rq);
    virtual void RunRequest(THttpRequest rq);

    // --- events ---
    THttpNotify OnStateChange, OnSessionConnected, OnSessionClosed, OnRequestHeaderBegin, OnRequestHeaderEnd,
        OnSendBegin, OnSendEnd, OnHeaderBegin, OnHeaderData, OnHeaderEnd, OnDocBegin, OnDocEnd, OnLocationChange,
        OnDataPush2;
    // Raised by the synchronous wait from the start of a request, at least
    // once a second, whatever the server sends or withholds: the place to
    // ask for a cancel (the handler may call Abort).
    THttpNotify OnWaiting;
    THttpBeforeHeaderSend OnBeforeHeaderSend;
    THttpCommandEvent OnCommand;
    THttpDataEvent OnSendData, OnDocData;
    THttpCookieEvent OnCookie;
    THttpRequestDone OnRequestDone;
    THttpLocationExceeded OnLocationChangeExceeded;
    THttpBeforeAuth OnBeforeAuth;
    THttpDataPush OnDataPush;
    TSocketErrorEvent OnSocksConnected;
    TSocksErrorEvent OnSocksError;
    // A SOCKS setting the socket refused before a connect (it keeps its
    // own); without a handler the refusal raises.
    THttpNotify OnSocketError;

    // The socket runs on the client's thread and pump.
    void SetMultiThreaded(bool value) override;
    void AttachToThread() override;
    void DetachFromThread() override;

protected:
    int MessageNumberCount() const override { return TIcsWndControl::MessageNumberCount() + 3; }
    void AcquireMessageNumbers() override;
    void ReleaseMessageNumbers() override;
    void WndProc(TIcsMessage& msg) override;
    void AbortAfterException() override;

    // The clock of the time limits (milliseconds, wrapping); tests run it fast.
    virtual uint32_t ClockTick() const;

    bool LogEnabled(TLogOption option) const;
    void WriteLog(TLogOption option, const std::wstring& text);

    // --- the request machine (HttpProt.cpp) ---
    virtual void Login();
    virtual void DnsLookupDone(uint16_t errCode);
    virtual void SessionConnected(uint16_t errCode);
    virtual void SessionClosed(uint16_t errCode);
    virtual void DataSent(uint16_t errCode);
    virtual void ConfigureSocket();
    virtual void CloseConnection();
    virtual void ClearResponse();
    virtual void SetState(THttpCliState newState);
    void FinishRequest();
    void PostReady();
    void PostLogin();
    void CloseWhenSent();
    void ReadyStep();
    void PostRequestDone();
    void RequestDone();
    void ExtractDocumentName();
    void FailRequest(uint16_t code, const std::wstring& reason);
    bool RetryOnNewConnection(uint16_t errCode);
    void RewindStreams();

    // --- the wire (HttpWire.cpp) ---
    virtual void SendRequest(const std::wstring& method, const std::wstring& version);
    void DataAvailable(uint16_t errCode);
    bool ReadingAnswer() const;
    // Bytes that belong to no answer: the connection is not read further.
    void DropConnection();
    void Received(const char* data, size_t count);
    // Frames body bytes; returns how many belong to the body.
    size_t BodyBytes(const char* data, size_t length);
    void ProcessLines();
    void ProcessBody();
    void ProcessHeaderLine();
    void HeaderField(const std::wstring& name, const std::wstring& value);
    void ContentLengthField(const std::wstring& value);
    void CheckFraming();
    void ParseStatusLine();
    void EndOfHeader();
    bool BodyFollows() const;
    void GetBodyLineNext(const char* data, size_t len);
    size_t ChunkedBody(const char* data, size_t len);
    void BeginDocument();
    void CheckPartialAnswer();
    // Complete: the response is done with its document (it is not when the
    // connection's close ended the document; the close completes it then).
    void EndDocument(bool complete = true);
    void DeliverBody(const char* data, size_t len);
    bool BodyIncomplete() const;

    // --- redirects (HttpRelocation.cpp) ---
    void LocationLine(std::wstring value);
    void RelocateThroughProxy(const std::wstring& value);
    void RelocateDirect(const std::wstring& value);
    void ForgetServerCredentials(const TUrlParts& target);
    bool AdoptOrigin(const std::wstring& value, std::wstring& path);
    virtual void StartRelocation();
    virtual void RelocateAfterClose(uint16_t errCode);
    bool LocationLimitAllows();

    // --- authentication (HttpAuth.cpp) ---
    void PresetAuthStates(bool newConnection);
    void AddAuthorizationLines(std::vector<std::wstring>& lines, const std::wstring& method);
    void AdvanceAuthStates();
    bool PrepareAuth(THttpAuthType method, bool& resetNeeded);
    bool ChallengeMatches(THttpAuthType method, bool proxy, const std::wstring& entry);
    void StepAuth(THttpAuthType method, bool proxy);
    void StepNtlm(bool proxy);
    std::wstring NtlmLine(bool proxy);
    std::wstring DigestLine(const std::wstring& method, bool proxy);
    std::wstring BasicLine(bool proxy);
    std::wstring LastChallenge(const wchar_t* scheme) const;

public:
    // Per direction of authentication: the server's (0) and the proxy's (1).
    struct TAuthStates {
        uint8_t Ntlm = 0, Digest = 0, Basic = 0;
        TNTLM_Msg2_Info NtlmInfo;
        TAuthDigestResponseInfo DigestInfo;
    };

protected:
    TAuthStates auth_[2];

private:
    void InstallSocketHandlers();
    void ConnectToServer();
    void ConnectSocket();
    void StartTarget();
    void WaitForRequest();
    void RaiseWaiting();
    void CheckWaitLimits(uint32_t timeoutMs);
    bool IdleTooLong(uint32_t timeoutMs) const;
    void AbortWait(bool terminated);
    // Ends a request on its way: the lookup cancelled or the socket closed.
    void AbortActiveRequest(const wchar_t* reason, uint16_t error);
    void RaiseRequestResult();

    std::unique_ptr<TWSocket> socket_;
    THttpContCodHandler contentCoding_;
    TIcsLogger* logger_ = nullptr;
    std::wstring requestVer_ = L"1.0";
    unsigned options_ = 0;

    // connection target and the open connection
    std::wstring connectHost_, connectPort_, originHost_, originPort_, scheme_, requestTarget_;
    std::wstring openHost_, openPort_, openScheme_;
    std::wstring serverAddress_;
    bool sessionUp_ = false;
    // per request
    std::wstring requestUser_, requestPassword_, requestConnection_, requestProxyConnection_;
    THttpRequest requestType_ = THttpRequest::httpABORT;
    THttpCliState state_ = THttpCliState::httpReady;
    int statusCode_ = 0;
    std::wstring reasonPhrase_, responseVersion_;
    uint16_t requestError_ = 0;
    bool closeReq_ = false;
    std::vector<std::wstring> receivedHeader_, authChallenges_;
    int64_t contentLength_ = -1;
    std::wstring contentType_, transferEncoding_, contentEncoding_, location_, documentName_, acceptRanges_;
    int locationChangeCurCount_ = 0;
    bool relocationPending_ = false, loginQueued_ = false;
    // The range the request asked for: from First (to Last), or the last
    // Suffix bytes (-1: none); the length of the range a 206 answer holds.
    std::wstring rangeBegin_, rangeEnd_;
    int64_t rangeFirst_ = -1, rangeLast_ = -1, rangeSuffix_ = -1, rangeLength_ = -1;
    std::wstring contentRange_;
    bool requestDone_ = true;
    // The request went out on a connection kept from before; an answer's
    // byte arrived; the request was sent again after such a connection closed.
    bool keptConnection_ = false, answerStarted_ = false, retriedClosed_ = false;
    // Numbers the requests: a done message of an earlier one is ignored.
    WPARAM requestSerial_ = 0;
    // Clock ticks: the request's start, the current header's start, the
    // ready state's start and the last OnWaiting.
    uint32_t requestTick_ = 0, headerTick_ = 0, readyTick_ = 0, waitingTick_ = 0;

    // receiving
    enum class TReader { None, Header, Body };
    TReader reader_ = TReader::None;
    std::string recvBuffer_;
    std::vector<char> recvChunk_;
    std::string headerLine_;
    size_t headerBytes_ = 0;
    int headerLineNo_ = 0;
    bool headerInProgress_ = false;
    int bodyCallCount_ = 0;
    int64_t bodyCount_ = 0, receivedCount_ = 0;
    int64_t streamStartSize_ = 0;
    bool chunked_ = false;
    TChunkDecoder chunks_;

    // sending
    bool sendingBody_ = false, readyPending_ = false, closeWhenSent_ = false;
    int64_t bodySent_ = 0;
    std::vector<char> bodySendBuffer_;

    UINT msgRequestDone_ = 0, msgReady_ = 0, msgLogin_ = 0;
};

}  // namespace kf
