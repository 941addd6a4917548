#include "net/HttpTunnelWSocket.h"

#include "engine/core/Base64.h"
#include "engine/core/Text.h"
#include "net/HttpSyntax.h"
#include "net/NameResolution.h"
#include "net/NetHelpers.h"
#include "net/SocketError.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kf {

namespace {

constexpr int kTunnelBase = 21000;
// The most a proxy's answer may send before its page, and of its page: the
// page is skipped, never kept, but a proxy could send it for ever.
constexpr size_t kMaxAnswerHeader = 65536;
constexpr int64_t kMaxAnswerPage = 1 << 20;

const std::pair<int, const wchar_t*> kStatusTexts[] = {
    {100, L"Continue"}, {101, L"Switching Protocols"}, {102, L"Processing"}, {200, L"OK"}, {201, L"Created"},
    {202, L"Accepted"}, {203, L"Non-Authoritative Information"}, {204, L"No Content"}, {205, L"Reset Content"},
    {206, L"Partial Content"}, {207, L"Multi-Status (WebDAV)"}, {300, L"Multiple Choices"},
    {301, L"Moved Permanently"}, {302, L"Found"}, {303, L"See Other"}, {304, L"Not Modified"}, {305, L"Use Proxy"},
    {306, L"Switch Proxy"}, {307, L"Temporary Redirect"}, {400, L"Bad Request"}, {401, L"Unauthorized"},
    {402, L"Payment Required"}, {403, L"Forbidden"}, {404, L"Not Found"}, {405, L"Method Not Allowed"},
    {406, L"Not Acceptable"}, {407, L"Proxy Authentication Required"}, {408, L"Request Timeout"},
    {409, L"Conflict"}, {410, L"Gone"}, {411, L"Length Required"}, {412, L"Precondition Failed"},
    {413, L"Request Entity Too Large"}, {414, L"Request-URI Too Long"}, {415, L"Unsupported Media Type"},
    {416, L"Requested Range Not Satisfiable"}, {417, L"Expectation Failed"}, {418, L"I'm a teapot"},
    {422, L"Unprocessable Entity (WebDAV)"}, {423, L"Locked (WebDAV)"}, {424, L"Failed Dependency (WebDAV)"},
    {425, L"Unordered Collection"}, {426, L"Upgrade Required"}, {444, L"No Response"}, {449, L"Retry With"},
    {450, L"Blocked by Windows Parental Controls"}, {499, L"Client Closed Request"},
    {500, L"Internal Server Error"}, {501, L"Not Implemented"}, {502, L"Bad Gateway"},
    {503, L"Service Unavailable"}, {504, L"Gateway Timeout"}, {505, L"HTTP Version Not Supported"},
    {506, L"Variant Also Negotiates"}, {507, L"Insufficient Storage (WebDAV)"}, {509, L"Bandwidth Limit Exceeded"},
    {510, L"Not Extended"}};

std::wstring HttpStatusText(int status) {
    for (const auto& [code, text] : kStatusTexts)
        if (code == status) return text;
    return status >= 100 && status <= 599 ? L"HTTP status code " + std::to_wstring(status) : L"Not a HTTP status code";
}

bool StartsWithAscii(const std::string& line, const char* prefix) {
    size_t n = strlen(prefix);
    return line.size() >= n && SameTextAscii(AnsiToWide(line.substr(0, n)), AnsiToWide(prefix));
}

std::string ValueAfter(const std::string& line, size_t at) {
    size_t start = line.find_first_not_of(' ', at);
    return start == std::string::npos ? std::string() : line.substr(start);
}

}  // namespace

std::wstring HttpTunnelErrorText(int code) {
    switch (code) {
        case kTunnelBase: return L"Protocol Error";
        case kTunnelBase + 1: return L"General Failure";
        case kTunnelBase + 2: return L"Proxy server must support HTTP/1.1";
        case kTunnelBase + 200: return L"No Error";
    }
    if (code >= kTunnelBase + 100 && code <= kTunnelBase + 599) return HttpStatusText(code - kTunnelBase);
    return L"Not a HTTP tunnel error";
}

// --- properties ---

void TCustomHttpTunnelWSocket::SetHttpTunnelServer(const std::wstring& value) {
    if (State() != TSocketState::wsClosed) return RaiseSocketError(L"Can't change HTTP proxy if not closed");
    tunnelServer_ = Trim(value);
    digestValid_ = false;
    if (Tunnelling() && SocksInUse()) {
        tunnelServer_.clear();
        throw ESocketException(L"Can't use HTTP proxy when Socks is used as well");
    }
}

void TCustomHttpTunnelWSocket::SetHttpTunnelPort(const std::wstring& value) {
    if (State() != TSocketState::wsClosed) return RaiseSocketError(L"Can't change HTTP proxy port if not closed");
    tunnelPort_ = Trim(value);
}

void TCustomHttpTunnelWSocket::ResetToDefaults() {
    TCustomWSocket::ResetToDefaults();
    tunnelState_ = 0;
    answer_.clear();
    leftover_.clear();
}

void TCustomHttpTunnelWSocket::ConnectTarget(std::wstring& addr, std::wstring& port) const {
    if (!Tunnelling()) return;
    addr = tunnelServer_;
    port = tunnelPort_;
}

// --- connecting ---

void TCustomHttpTunnelWSocket::Connect() {
    if (!Tunnelling()) return TCustomWSocket::Connect();
    std::wstring proto = LowerCase(Proto());
    if (proto != L"tcp" && proto != L"6") return RaiseSocketError(L"TCP is the only protocol supported by HTTP proxies");
    tunnelState_ = 1;
    answer_.clear();
    leftover_.clear();
    TCustomWSocket::Connect();
}

void TCustomHttpTunnelWSocket::Listen() {
    if (Tunnelling()) return RaiseSocketError(L"Listening is not supported thru HTTP proxy servers");
    TCustomWSocket::Listen();
}

void TCustomHttpTunnelWSocket::SessionConnectedNotify(uint16_t errCode) {
    if (tunnelState_ != 1) return TCustomWSocket::SessionConnectedNotify(errCode);
    if (OnHttpTunnelConnected) OnHttpTunnelConnected(this, errCode);
    if (errCode != 0) {
        tunnelState_ = 0;
        reconnectAuth_ = TAuth::None;
        return TCustomWSocket::SessionConnectedNotify(errCode);
    }
    TAuth auth = std::exchange(reconnectAuth_, TAuth::None);
    if (auth == TAuth::None && !HttpTunnelUsercode.empty()) {
        switch (HttpTunnelAuthType) {
            case THttpTunnelAuthType::htatBasic: auth = TAuth::Basic; break;
            case THttpTunnelAuthType::htatNtlm: auth = TAuth::Ntlm; break;
            case THttpTunnelAuthType::htatDigest: auth = digestValid_ ? TAuth::Digest : TAuth::None; break;
            default: break;
        }
    }
    ntlmChallenge_.clear();
    SendConnect(auth);
}

void TCustomHttpTunnelWSocket::SendConnect(TAuth auth) {
    status_ = 0;
    keepAlive_ = true;
    bodyLeft_ = 0;
    chunkedAnswer_ = inBody_ = false;
    headerBytes_ = 0;
    pageBytes_ = 0;
    chunks_.Reset();
    offered_ = 0;
    lastResponse_.clear();
    std::string request = "CONNECT " + WideToAnsi(Addr()) + ":" +
                          std::to_string(ResolvePortNumber(WideToAnsi(Port()), "tcp")) + " HTTP/1.1\r\n";
    bool type3 = auth == TAuth::Ntlm && !ntlmChallenge_.empty();
    if (auth != TAuth::None) {
        std::string line = AuthorizationLine(auth);
        if (line.empty()) return Fail(407, "Malformed NTLM challenge");
        request += line + "\r\n";
    }
    // An NTLM negotiation needs the connection kept; an HTTP/1.1-only
    // tunnel asks nothing of the kind.
    bool askKeepAlive = auth == TAuth::None || (auth == TAuth::Ntlm && !type3 && !(ComponentOptions & wsoNoHttp10Tunnel));
    if (askKeepAlive) request += "Proxy-Connection: Keep-Alive\r\n";
    lastAuth_ = auth;
    tunnelState_ = auth == TAuth::None ? 3 : (auth == TAuth::Digest || type3) ? 5 : 4;
    SendString(request + "\r\n");
}

std::string TCustomHttpTunnelWSocket::AuthorizationLine(TAuth auth) {
    std::string prefix = "Proxy-Authorization: ";
    switch (auth) {
        case TAuth::Basic:
            return prefix + "Basic " + Base64Encode(WideToAnsi(HttpTunnelUsercode + L":" + HttpTunnelPassword));
        case TAuth::Digest:
            ++digest_.Nc;
            return prefix + "Digest " +
                   WideToAnsi(BuildDigestResponse(HttpTunnelUsercode, HttpTunnelPassword, L"CONNECT", digest_, L"", L"/"));
        case TAuth::Ntlm: {
            if (ntlmChallenge_.empty()) return prefix + "NTLM " + WideToAnsi(BuildNtlmNegotiate(L"", L""));
            TNTLM_Msg2_Info info = ParseNtlmChallenge(ntlmChallenge_);
            // A challenge whose fields lie beyond it ends the exchange.
            if (!info.Valid) return {};
            std::wstring domain, user;
            SplitNtlmUser(HttpTunnelUsercode, domain, user);
            if (domain.empty() && user.find(L'@') == std::wstring::npos) domain = info.NetBiosDomain;
            return prefix + "NTLM " +
                   WideToAnsi(BuildNtlmAuthenticate(domain, AnsiToWide(GetLocalHostName()), user, info, HttpTunnelPassword));
        }
        case TAuth::None: break;
    }
    return {};
}

// --- the proxy's answer ---

bool TCustomHttpTunnelWSocket::TriggerDataAvailable(uint16_t errCode) {
    if (tunnelState_ == 0) return TCustomWSocket::TriggerDataAvailable(errCode);
    if (errCode != 0) {
        Fail(errCode, "THttpTunnelWSocket - DataAvailable error");
        return true;
    }
    char buffer[4096];
    int count = TCustomWSocket::RecvRaw(buffer, sizeof(buffer), 0);
    if (count <= 0) return true;
    answer_.append(buffer, static_cast<size_t>(count));
    while (tunnelState_ >= 3 && !inBody_) {
        size_t lf = answer_.find('\n');
        size_t length = lf == std::string::npos ? answer_.size() : lf;
        if (length >= static_cast<size_t>(HttpTunnelBufferSize)) {
            Fail(kTunnelBase, "Received header line too long. Increase HttpTunnelBufferSize.");
            return true;
        }
        if (lf == std::string::npos) return true;
        headerBytes_ += lf + 1;
        if (headerBytes_ > kMaxAnswerHeader) {
            Fail(kTunnelBase, "Proxy answer header too long");
            return true;
        }
        std::string line = answer_.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        answer_.erase(0, lf + 1);
        if (!AnswerLine(line)) return true;
    }
    if (!inBody_) return true;
    // The answer's body (a 407's page) is skipped as it comes.
    size_t skipped = 0;
    if (chunkedAnswer_) {
        skipped = chunks_.Feed(answer_.data(), answer_.size(), [](const char*, size_t) {});
    } else {
        skipped = static_cast<size_t>(std::min<int64_t>(bodyLeft_, static_cast<int64_t>(answer_.size())));
        bodyLeft_ -= static_cast<int64_t>(skipped);
    }
    answer_.erase(0, skipped);
    pageBytes_ += static_cast<int64_t>(skipped);
    if (!chunks_.Error().empty() || pageBytes_ > kMaxAnswerPage || (!chunkedAnswer_ && bodyLeft_ > kMaxAnswerPage)) {
        Fail(kTunnelBase, chunks_.Error().empty() ? "Proxy answer page too long" : WideToAnsi(chunks_.Error()));
        return true;
    }
    if (chunkedAnswer_ ? !chunks_.Done() : bodyLeft_ > 0) return true;
    EndOfAnswer();
    return true;
}

bool TCustomHttpTunnelWSocket::AnswerLine(const std::string& line) {
    if (status_ == 0) {
        int status = StatusLineCode(line);
        if (status < 0) return Fail(kTunnelBase, line), false;
        keepAlive_ = !line.starts_with("HTTP/1.0");
        if (!keepAlive_ && (ComponentOptions & wsoNoHttp10Tunnel))
            return Fail(kTunnelBase + 2, "Proxy server must support HTTP/1.1"), false;
        lastResponse_ = line;
        status_ = status;
        return true;
    }
    if (line.empty()) {
        // After a 2xx the connection is the tunnel's: no body can follow,
        // whatever length the proxy named.
        bool established = status_ >= 200 && status_ < 300;
        if (!established && (bodyLeft_ > 0 || chunkedAnswer_)) {
            inBody_ = true;
            return true;
        }
        EndOfAnswer();
        return false;
    }
    if (StartsWithAscii(line, "Transfer-Encoding:")) {
        chunkedAnswer_ = LowerCase(AnsiToWide(line)).find(L"chunked") != std::wstring::npos;
    } else if (StartsWithAscii(line, "Proxy-Connection:") || StartsWithAscii(line, "Connection:")) {
        std::wstring value = LowerCase(AnsiToWide(line));
        if (value.find(L"keep-alive") != std::wstring::npos) keepAlive_ = true;
        if (value.find(L"close") != std::wstring::npos) keepAlive_ = false;
    } else if (StartsWithAscii(line, "Content-Length:")) {
        bodyLeft_ = LeadingNumber(line.substr(15));
    } else if (status_ == 407 && StartsWithAscii(line, "Proxy-Authenticate:")) {
        std::string value = ValueAfter(line, 19);
        if (StartsWithAscii(value, "Digest ")) {
            ParseDigestChallenge(AnsiToWide(value.substr(7)), digest_);
            digestValid_ = SelectDigestOptions(digest_);
            offered_ |= htsatDigest;
        } else if (StartsWithAscii(value, "Basic")) {
            offered_ |= htsatBasic;
        } else if (StartsWithAscii(value, "NTLM")) {
            offered_ |= htsatNtlm;
            std::string challenge = ValueAfter(value, 4);
            if (!challenge.empty()) ntlmChallenge_ = AnsiToWide(challenge);
        }
    }
    return true;
}

TCustomHttpTunnelWSocket::TAuth TCustomHttpTunnelWSocket::Strongest() const {
    if (offered_ & htsatNtlm) return TAuth::Ntlm;
    if ((offered_ & htsatDigest) && digestValid_) return TAuth::Digest;
    if (offered_ & htsatBasic) return TAuth::Basic;
    return TAuth::None;
}

void TCustomHttpTunnelWSocket::EndOfAnswer() {
    inBody_ = false;
    if (status_ >= 200 && status_ < 300) return Established();
    if (status_ == 407 && RetryAuthenticated()) return;
    Fail(status_, "");
}

bool TCustomHttpTunnelWSocket::RetryAuthenticated() {
    if (HttpTunnelUsercode.empty()) return false;
    TAuth next = TAuth::None;
    if (lastAuth_ == TAuth::Ntlm && tunnelState_ == 4 && !ntlmChallenge_.empty()) {
        next = TAuth::Ntlm;  // the challenge to a negotiate message: answer it
    } else if (lastAuth_ == TAuth::None) {
        switch (HttpTunnelAuthType) {
            case THttpTunnelAuthType::htatDetect: next = Strongest(); break;
            case THttpTunnelAuthType::htatBasic: next = offered_ & htsatBasic ? TAuth::Basic : TAuth::None; break;
            case THttpTunnelAuthType::htatDigest:
                next = (offered_ & htsatDigest) && digestValid_ ? TAuth::Digest : TAuth::None;
                break;
            case THttpTunnelAuthType::htatNtlm: next = offered_ & htsatNtlm ? TAuth::Ntlm : TAuth::None; break;
            case THttpTunnelAuthType::htatNone: break;
        }
        if (next == TAuth::Ntlm) ntlmChallenge_.clear();
    }
    if (next == TAuth::None) return false;
    if (keepAlive_) {
        SendConnect(next);
        return true;
    }
    // The proxy closes after its answer: the next connection authenticates
    // from its first request (an NTLM answer needs the same connection).
    if (next == TAuth::Ntlm && !ntlmChallenge_.empty()) return false;
    reconnectAuth_ = next;
    reconnectPending_ = true;
    reconnectAddr_ = Addr();
    reconnectPort_ = Port();
    tunnelState_ = 0;
    Close();
    return true;
}

void TCustomHttpTunnelWSocket::Established() {
    tunnelState_ = 0;
    leftover_ = std::move(answer_);
    answer_.clear();
    TCustomWSocket::SessionConnectedNotify(0);
    if (!leftover_.empty()) TriggerDataAvailable(0);
}

void TCustomHttpTunnelWSocket::Fail(int code, const std::string& text) {
    if (code > 0 && code < 599) code += kTunnelBase;
    if (!text.empty()) lastResponse_ = text;
    if (OnHttpTunnelError) OnHttpTunnelError(this, static_cast<uint16_t>(code), offered_, AnsiToWide(lastResponse_));
    tunnelState_ = 0;
    reconnectAuth_ = TAuth::None;
    TCustomWSocket::SessionConnectedNotify(static_cast<uint16_t>(code));
    DoClose(true, static_cast<uint16_t>(code));
}

void TCustomHttpTunnelWSocket::TriggerSessionClosed(uint16_t errCode) {
    if (reconnectPending_) {
        PostToSelf(MsgTunnelReconnect());
        return;  // not the session's end: the tunnel connects again
    }
    if (tunnelState_ != 0) {
        lastResponse_ = "HTTP Proxy - General Failure";
        if (OnHttpTunnelError) OnHttpTunnelError(this, kTunnelBase + 1, offered_, AnsiToWide(lastResponse_));
        tunnelState_ = 0;
        TCustomWSocket::SessionConnectedNotify(kTunnelBase + 1);
    }
    TCustomWSocket::TriggerSessionClosed(errCode);
}

void TCustomHttpTunnelWSocket::WndProc(TIcsMessage& msg) {
    if (msg.Msg != MsgTunnelReconnect()) return TCustomWSocket::WndProc(msg);
    reconnectPending_ = false;
    SetAddr(reconnectAddr_);
    SetPort(reconnectPort_);
    Connect();
}

// --- the application's bytes ---

int TCustomHttpTunnelWSocket::PendingCount() {
    return leftover_.empty() ? TCustomWSocket::PendingCount() : static_cast<int>(leftover_.size());
}

int TCustomHttpTunnelWSocket::RecvRaw(void* buffer, int len, int flags) {
    if (leftover_.empty()) return TCustomWSocket::RecvRaw(buffer, len, flags);
    size_t count = std::min(leftover_.size(), static_cast<size_t>(len));
    memcpy(buffer, leftover_.data(), count);
    leftover_.erase(0, count);
    return static_cast<int>(count);
}

}  // namespace kf
