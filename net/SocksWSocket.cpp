#include "net/SocksWSocket.h"

#include "engine/core/Text.h"
#include "net/NameResolution.h"
#include "net/SocketError.h"

#include <algorithm>
#include <cstring>

namespace kf {

namespace {

constexpr int kSocksBase = 20000;
// A SOCKS 5 reply: 4 bytes, an address of at most 1 + 255 bytes, a port.
constexpr size_t kLongestReply = 262;

bool IsLevel4(const std::wstring& level) { return level == L"4" || level == L"4A"; }

std::string PortBytes(uint16_t port) { return {static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)}; }

uint16_t PortFrom(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]));
}

}  // namespace

std::wstring SocksErrorText(int code) {
    static const wchar_t* const kTexts[] = {
        L"No Error", L"Protocol Error", L"Version Error", L"Authentication Method Error", L"General Failure",
        L"Connection Not Allowed", L"Network Unreachable", L"Host Unreachable", L"Connection Refused",
        L"TTL Expired", L"Unknown Command", L"Unknown Address Type", L"Unassigned Error", L"Internal Error",
        L"Data Receive Error", L"Authentication Failed", L"Rejected Or Failed", L"Host Resolution Failed"};
    if (code < kSocksBase || code > kSocksBase + 17) return L"Not a SOCKS error";
    return kTexts[code - kSocksBase];
}

// --- properties ---

void TCustomSocksWSocket::SetSocksServer(const std::wstring& value) {
    if (State() != TSocketState::wsClosed) return RaiseSocketError(L"Can't change socks server if not closed");
    if (!Trim(value).empty() && Tunnelling()) throw ESocketException(L"Can't use Socks when HTTP proxy is used as well");
    socksServer_ = Trim(value);
}

void TCustomSocksWSocket::SetSocksPort(const std::wstring& value) {
    if (State() != TSocketState::wsClosed) return RaiseSocketError(L"Can't change socks port if not closed");
    socksPort_ = Trim(value);
}

void TCustomSocksWSocket::SetSocksLevel(const std::wstring& value) {
    if (State() != TSocketState::wsClosed) return RaiseSocketError(L"Can't change socks level if not closed");
    std::wstring level = UpperCase(value);
    if (level != L"4" && level != L"4A" && level != L"5")
        return RaiseSocketError(L"Invalid socks level. Must be 4, 4A or 5.");
    socksLevel_ = level;
}

void TCustomSocksWSocket::ResetToDefaults() {
    // The SOCKS settings stay: a socket that connects again must not go
    // around its proxy because it was closed once.
    TCustomHttpTunnelWSocket::ResetToDefaults();
    socksState_ = 0;
    reply_.clear();
    leftover_.clear();
}

void TCustomSocksWSocket::ConnectTarget(std::wstring& addr, std::wstring& port) const {
    if (socksServer_.empty()) return TCustomHttpTunnelWSocket::ConnectTarget(addr, port);
    addr = socksServer_;
    port = socksPort_;
}

// --- connecting ---

void TCustomSocksWSocket::Connect() {
    if (socksServer_.empty()) return TCustomHttpTunnelWSocket::Connect();
    std::wstring proto = LowerCase(Proto());
    if (proto != L"tcp" && proto != L"6") return RaiseSocketError(L"TCP is the only protocol supported thru socks server");
    // SOCKS 5 gives each of these one byte for its length.
    if (socksLevel_ == L"5" && (WideToAnsi(SocksUsercode).size() > 255 || WideToAnsi(SocksPassword).size() > 255 ||
                                WideToAnsi(Addr()).size() > 255))
        return RaiseSocketError(L"Connect: SOCKS user code, password or host name longer than 255 bytes");
    socksState_ = 1;
    reply_.clear();
    leftover_.clear();
    TCustomHttpTunnelWSocket::Connect();
}

void TCustomSocksWSocket::Listen() {
    if (!socksServer_.empty()) return RaiseSocketError(L"Listening is not supported thru socks server");
    TCustomHttpTunnelWSocket::Listen();
}

void TCustomSocksWSocket::TriggerSocksConnected(uint16_t errCode) {
    if (OnSocksConnected) OnSocksConnected(this, errCode);
}

void TCustomSocksWSocket::TriggerSocksError(int error, const std::wstring& msg) {
    if (OnSocksError) OnSocksError(this, error, msg);
}

void TCustomSocksWSocket::SessionConnectedNotify(uint16_t errCode) {
    if (socksState_ != 1) return TCustomHttpTunnelWSocket::SessionConnectedNotify(errCode);
    TriggerSocksConnected(errCode);
    if (errCode != 0) {
        socksState_ = 0;
        return TCustomHttpTunnelWSocket::SessionConnectedNotify(errCode);
    }
    if (IsLevel4(socksLevel_)) return SendConnectRequest();
    char method = SocksAuthentication == TSocksAuthentication::socksAuthenticateUsercode ? 2 : 0;
    SendBytes(std::string{5, 1, method});
}

void TCustomSocksWSocket::SendBytes(const std::string& bytes) {
    try {
        SendString(bytes);
    } catch (const EEngineError&) {
        // A connection that failed meanwhile reports its close.
    }
}

void TCustomSocksWSocket::SendAuthentication() {
    socksState_ = 2;
    if (OnSocksAuthState) OnSocksAuthState(this, TSocksAuthState::socksAuthStart);
    std::string user = WideToAnsi(SocksUsercode), password = WideToAnsi(SocksPassword);
    SendBytes(std::string{1, static_cast<char>(user.size())} + user + static_cast<char>(password.size()) + password);
}

void TCustomSocksWSocket::SendConnectRequest() {
    socksState_ = 3;
    std::string host = WideToAnsi(Addr());
    uint16_t port = 0;
    try {
        port = static_cast<uint16_t>(ResolvePortNumber(WideToAnsi(Port()), "tcp"));
    } catch (const EEngineError& e) {
        return SocksError(kSocksBase + 17, e.Message());
    }
    if (socksLevel_ == L"5") return SendBytes(std::string{5, 1, 0, 3, static_cast<char>(host.size())} + host + PortBytes(port));
    std::string address("\0\0\0\x01", 4);  // 0.0.0.1: the server resolves the name that follows
    if (socksLevel_ == L"4") {
        try {
            uint32_t resolved = ResolveHostAddr(host);  // network order, as the request wants it
            address.assign(reinterpret_cast<const char*>(&resolved), 4);
        } catch (const EEngineError& e) {
            return SocksError(kSocksBase + 17, L"ESocketException " + e.Message());
        }
    }
    std::string request{4, 1};
    request += PortBytes(port) + address;
    request += WideToAnsi(SocksUsercode) + '\0';
    if (socksLevel_ == L"4A") request += host + '\0';
    SendBytes(request);
}

// --- replies ---

bool TCustomSocksWSocket::TriggerDataAvailable(uint16_t errCode) {
    if (socksState_ == 0) return TCustomHttpTunnelWSocket::TriggerDataAvailable(errCode);
    if (errCode != 0) {
        SocksError(errCode, L"data receive error");
        return true;
    }
    // Only the reply is read: what follows it belongs to the application.
    size_t wanted = socksState_ < 3 ? 2 : IsLevel4(socksLevel_) ? 8 : kLongestReply + 1024;
    if (reply_.size() >= wanted) wanted = reply_.size() + 1;
    char buffer[kLongestReply + 1024];
    int count = TCustomHttpTunnelWSocket::RecvRaw(buffer, static_cast<int>(wanted - reply_.size()), 0);
    if (count <= 0) return true;
    reply_.append(buffer, static_cast<size_t>(count));
    switch (socksState_) {
        case 1:
            if (IsLevel4(socksLevel_)) return SocksError(kSocksBase + 1, L"TWSocket logic error"), true;
            MethodReply();
            break;
        case 2: AuthenticationReply(); break;
        case 3: IsLevel4(socksLevel_) ? Socks4Reply() : Socks5Reply(); break;
        default: SocksError(kSocksBase + 13, L"internal error");
    }
    return true;
}

void TCustomSocksWSocket::MethodReply() {
    if (reply_.size() < 2) return;
    if (reply_[0] != 5) return SocksError(kSocksBase + 2, L"socks version error");
    char method = reply_[1];
    reply_.clear();
    if (method == 0) {
        if (SocksAuthentication == TSocksAuthentication::socksAuthenticateUsercode && OnSocksAuthState)
            OnSocksAuthState(this, TSocksAuthState::socksAuthNotRequired);
        return SendConnectRequest();
    }
    if (method == 2) return SendAuthentication();
    SocksError(kSocksBase + 3, L"authentification method not acceptable");
}

void TCustomSocksWSocket::AuthenticationReply() {
    if (reply_.size() < 2) return;
    if (reply_[0] != 1 || reply_[1] != 0) return SocksError(kSocksBase + 15, L"socks authentication failed");
    reply_.clear();
    if (OnSocksAuthState) OnSocksAuthState(this, TSocksAuthState::socksAuthSuccess);
    SendConnectRequest();
}

void TCustomSocksWSocket::Socks4Reply() {
    if (reply_.size() < 8) return;
    if (reply_[0] != 0) return SocksError(kSocksBase + 2, L"socks version error");
    int code = static_cast<uint8_t>(reply_[1]);
    switch (code) {
        case 90: return Established();
        case 91: return SocksError(kSocksBase + 16, L"request rejected or failed");
        case 92: return SocksError(kSocksBase + 8, L"connection refused");
        case 93: return SocksError(kSocksBase + 15, L"authentification failed");
        default: return SocksError(kSocksBase + 12, L"unassigned error #" + std::to_wstring(code));
    }
}

void TCustomSocksWSocket::Socks5Reply() {
    if (reply_.size() < 2) return;
    if (reply_[0] != 5) return SocksError(kSocksBase + 2, L"socks version error");
    int code = static_cast<uint8_t>(reply_[1]);
    if (code != 0) {
        static const wchar_t* const kTexts[] = {
            L"general SOCKS server failure", L"connection not allowed by ruleset", L"network unreachable",
            L"host unreachable", L"connection refused", L"time to live expired", L"command not supported",
            L"address type not supported"};
        if (code <= 8) return SocksError(kSocksBase + 3 + code, kTexts[code - 1]);
        return SocksError(kSocksBase + 12, L"unassigned error #" + std::to_wstring(code));
    }
    if (reply_.size() < 5) return;
    size_t length;
    if (reply_[3] == 1)
        length = 10;
    else if (reply_[3] == 3)
        length = static_cast<uint8_t>(reply_[4]) + 7u;
    else
        return SocksError(kSocksBase + 11, L"address type not supported");
    if (reply_.size() < length) return;
    if (reply_[3] == 1) {
        uint32_t address;
        memcpy(&address, reply_.data() + 4, 4);
        boundAddr_ = AnsiToWide(DottedAddress(address));
    } else {
        boundAddr_ = AnsiToWide(reply_.substr(5, length - 7));
    }
    boundPort_ = std::to_wstring(PortFrom(reply_, length - 2));
    leftover_ = reply_.substr(length);
    Established();
}

void TCustomSocksWSocket::Established() {
    socksState_ = 0;
    reply_.clear();
    TCustomHttpTunnelWSocket::SessionConnectedNotify(0);
    if (!leftover_.empty()) TriggerDataAvailable(0);
}

void TCustomSocksWSocket::SocksError(int code, const std::wstring& msg) {
    TriggerSocksError(code, msg);
    socksState_ = 0;
    TCustomHttpTunnelWSocket::SessionConnectedNotify(static_cast<uint16_t>(code));
    DoClose(true, static_cast<uint16_t>(code));
}

void TCustomSocksWSocket::TriggerSessionClosed(uint16_t errCode) {
    if (socksState_ == 2 && OnSocksAuthState) OnSocksAuthState(this, TSocksAuthState::socksAuthFailure);
    if (socksState_ != 0) {
        TriggerSocksError(kSocksBase + 4, L"SOCKS - " + SocksErrorText(kSocksBase + 4));
        socksState_ = 0;
        TCustomHttpTunnelWSocket::SessionConnectedNotify(kSocksBase + 4);
    }
    TCustomHttpTunnelWSocket::TriggerSessionClosed(errCode);
}

// --- the application's bytes ---

int TCustomSocksWSocket::PendingCount() {
    return leftover_.empty() ? TCustomHttpTunnelWSocket::PendingCount() : static_cast<int>(leftover_.size());
}

int TCustomSocksWSocket::RecvRaw(void* buffer, int len, int flags) {
    if (leftover_.empty()) return TCustomHttpTunnelWSocket::RecvRaw(buffer, len, flags);
    size_t count = std::min(leftover_.size(), static_cast<size_t>(len));
    memcpy(buffer, leftover_.data(), count);
    leftover_.erase(0, count);
    return static_cast<int>(count);
}

}  // namespace kf
