#include "net/WSocket.h"

#include "engine/core/Text.h"
#include "net/NameResolution.h"
#include "net/NetHelpers.h"
#include "net/NetLogger.h"
#include "net/SocketError.h"
#include "net/WinsockApi.h"

#include <cstdio>

namespace kf {

namespace {

bool IsFatalConnectionError(int error) { return error == WSAECONNRESET || error == WSAENOTCONN; }

}  // namespace

// --- TWSocketCounter ---

void TWSocketCounter::MarkConnected() {
    ReceivedTick = SentTick = 0;
    ConnectedTick = TickNow();
    GetSystemTimeAsFileTime(&ConnectTime);
}

uint32_t TWSocketCounter::LatestActivityTick() const {
    uint32_t now = TickNow();
    uint32_t latest = ConnectedTick;
    for (uint32_t tick : {ReceivedTick, SentTick})
        if (tick != 0 && ElapsedTicks(tick, now) < ElapsedTicks(latest, now)) latest = tick;
    return latest;
}

// --- construction ---

TCustomWSocket::TCustomWSocket() {
    AcquireWindow();
    ResetToDefaults();
    WinsockAddSocket();
}

TCustomWSocket::~TCustomWSocket() {
    destroying_ = true;
    try {
        CancelLookupImpl(true);
    } catch (...) {
        // Going away: a lookup that cannot be cancelled finds no request.
    }
    if (state_ != TSocketState::wsInvalidState) {
        try {
            if (state_ != TSocketState::wsClosed) Close();
        } catch (...) {
        }
        WinsockReleaseSocket();
    }
    SetIcsLogger(nullptr);
    ReleaseWindowOnce();
}

void TCustomWSocket::AcquireMessageNumbers() {
    TIcsWndControl::AcquireMessageNumbers();
    for (UINT* number : {&msgAsyncSelect_, &msgHostByName_, &msgHostByAddr_, &msgCloseDelayed_, &msgTestException_,
                         &msgLineTrigger_, &msgTunnelReconnect_})
        *number = TakeMessageNumber();
}

void TCustomWSocket::ReleaseMessageNumbers() {
    for (UINT* number : {&msgAsyncSelect_, &msgHostByName_, &msgHostByAddr_, &msgCloseDelayed_, &msgTestException_,
                         &msgLineTrigger_, &msgTunnelReconnect_})
        GiveBackMessageNumber(*number);
    TIcsWndControl::ReleaseMessageNumbers();
}

void TCustomWSocket::AttachToThread() {
    TIcsWndControl::AttachToThread();
    if (handle_ != INVALID_SOCKET) ws::WSAAsyncSelect(handle_, WindowHandle(), msgAsyncSelect_, eventMask_);
}

void TCustomWSocket::DetachFromThread() {
    if (GetCurrentThreadId() == OwnerThread() && handle_ != INVALID_SOCKET && HasWindow())
        ws::WSAAsyncSelect(handle_, WindowHandle(), 0, 0);
    TIcsWndControl::DetachFromThread();
}

void TCustomWSocket::AbortAfterException() {
    try {
        Abort();
    } catch (...) {
    }
}

// --- properties ---

void TCustomWSocket::SetAddr(const std::wstring& value) {
    if (addrGiven_ && value == addr_) return;
    if (state_ != TSocketState::wsClosed) return RaiseSocketError(L"Cannot change Addr if not closed");
    addr_ = Trim(value);
    addrGiven_ = !addr_.empty();
    addrLookedUp_ = false;
}

void TCustomWSocket::SetPort(const std::wstring& value) {
    if (portGiven_ && value == port_) return;
    if (state_ != TSocketState::wsClosed) return RaiseSocketError(L"Cannot change Port if not closed");
    port_ = Trim(value);
    portGiven_ = !port_.empty();
    portLookedUp_ = false;
}

void TCustomWSocket::SetProto(const std::wstring& value) {
    if (protoGiven_ && value == proto_) return;
    if (state_ != TSocketState::wsClosed) return RaiseSocketError(L"Cannot change Proto if not closed");
    proto_ = Trim(value);
    protoGiven_ = !proto_.empty();
    protoLookedUp_ = false;
}

void TCustomWSocket::SetLocalPort(const std::wstring& value) {
    if (state_ != TSocketState::wsClosed) return RaiseSocketError(L"Cannot change LocalPort if not closed");
    localPort_ = value;
    localPortLookedUp_ = false;
}

void TCustomWSocket::SetLocalAddr(const std::wstring& value) {
    if (state_ != TSocketState::wsClosed) return RaiseSocketError(L"Cannot change LocalAddr if not closed");
    localAddr_ = value.empty() ? L"0.0.0.0" : value;
}

TSocketSendFlags TCustomWSocket::SendFlags() const {
    return sendFlagsWord_ == MSG_OOB ? TSocketSendFlags::wsSendUrgent : TSocketSendFlags::wsSendNormal;
}

void TCustomWSocket::SetSendFlags(TSocketSendFlags value) {
    switch (value) {
    case TSocketSendFlags::wsSendNormal: sendFlagsWord_ = 0; break;
    case TSocketSendFlags::wsSendUrgent: sendFlagsWord_ = MSG_OOB; break;
    default: RaiseSocketError(L"Invalid SendFlags");
    }
}

void TCustomWSocket::SetReqVerLow(uint8_t value) {
    if (!kf::SetReqVerLow(value)) ReportWinsockError(L"SetReqVerLow: WinSock version can't be changed now");
}

void TCustomWSocket::SetReqVerHigh(uint8_t value) {
    if (!kf::SetReqVerHigh(value)) ReportWinsockError(L"SetReqVerHigh: WinSock version can't be changed now");
}

void TCustomWSocket::SetIcsLogger(TIcsLogger* logger) {
    if (logger == logger_) return;
    if (logger_) logger_->UnlinkComponent(this);
    if (logger) logger->LinkComponent(this, [this] { logger_ = nullptr; });
    logger_ = logger;
}

void TCustomWSocket::CreateActivity() { activity_ = ActivityClass(); }

// --- logging ---

bool TCustomWSocket::LogEnabled(TLogOption option) const { return logger_ && logger_->Enabled(option); }

void TCustomWSocket::WriteLog(TLogOption option, const std::wstring& text) {
    if (logger_) logger_->WriteLine(this, option, text);
}

std::wstring TCustomWSocket::LogPrefix() const {
    wchar_t address[20];
    std::swprintf(address, 20, L"%08X ", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    return address;
}

// --- state and errors ---

void TCustomWSocket::SetState(TSocketState newState) {
    TSocketState oldState = state_;
    state_ = newState;
    if (oldState != newState) TriggerChangeState(oldState, newState);
}

void TCustomWSocket::ResetToDefaults() {
    sockAddr_ = {};
    sockAddr_.sin_family = AF_INET;
    portGiven_ = addrGiven_ = false;
    portLookedUp_ = addrLookedUp_ = protoLookedUp_ = localPortLookedUp_ = false;
    proto_ = L"tcp";
    protoGiven_ = true;
    protocolNumber_ = IPPROTO_TCP;
    socketKind_ = SOCK_STREAM;
    localPort_ = L"0";
    localAddr_ = L"0.0.0.0";
    LingerOnOff = TSocketLingerOnOff::wsLingerOn;
    LingerTimeout = 0;
    handle_ = INVALID_SOCKET;
    eventMask_ = 0;
    SetState(TSocketState::wsClosed);
    sendBufferEmpty_ = true;
    suspended_ = closedReported_ = false;
    FlushTimeout = 60;
}

void TCustomWSocket::RaiseSocketError(const std::wstring& msg) {
    if (OnError)
        TriggerError();
    else
        throw ESocketException(msg);
}

void TCustomWSocket::ReportWinsockError(const std::wstring& funcName) {
    int error = ws::WSAGetLastError();
    std::wstring text = WinsockErrorText(error) + L" (#" + std::to_wstring(error) + L" in " + funcName + L")";
    if (IsFatalConnectionError(error) && handle_ != INVALID_SOCKET) {
        ws::closesocket(handle_);
        handle_ = INVALID_SOCKET;
        if (state_ != TSocketState::wsClosed) TriggerSessionClosed(static_cast<uint16_t>(error));
        SetState(TSocketState::wsClosed);
    }
    LastError = error;
    RaiseSocketError(text);
}

// --- triggers ---

bool TCustomWSocket::TriggerDataAvailable(uint16_t errCode) {
    if (!OnDataAvailable) return false;
    OnDataAvailable(this, errCode);
    return true;
}

void TCustomWSocket::TriggerSessionAvailable(uint16_t errCode) {
    if (OnSessionAvailable) OnSessionAvailable(this, errCode);
}

void TCustomWSocket::SessionConnectedNotify(uint16_t errCode) {
    if (activity_ && socketKind_ == SOCK_STREAM && errCode == 0) activity_->MarkConnected();
    TriggerSessionConnected(errCode);
}

void TCustomWSocket::TriggerSessionConnected(uint16_t errCode) {
    totalReceived_ = totalSent_ = 0;
    if (OnSessionConnected) OnSessionConnected(this, errCode);
}

void TCustomWSocket::TriggerSessionClosed(uint16_t errCode) {
    if (OnSessionClosed) OnSessionClosed(this, errCode);
}

void TCustomWSocket::TriggerDataSent(uint16_t errCode) {
    if (LogEnabled(TLogOption::loWsockDump))
        WriteLog(TLogOption::loWsockDump, LogPrefix() + L"TriggerDataSent " + std::to_wstring(handle_));
    if (OnDataSent) OnDataSent(this, errCode);
}

void TCustomWSocket::TriggerChangeState(TSocketState oldState, TSocketState newState) {
    if (OnChangeState) OnChangeState(this, oldState, newState);
}

void TCustomWSocket::TriggerDnsLookupDone(uint16_t errCode) {
    if (OnDnsLookupDone) OnDnsLookupDone(this, errCode);
}

void TCustomWSocket::TriggerError() {
    if (OnError) OnError(this);
}

// --- window messages ---

void TCustomWSocket::WndProc(TIcsMessage& msg) {
    if (msg.Msg == msgAsyncSelect_)
        HandleSocketMessage(msg);
    else if (msg.Msg == msgHostByName_)
        HandleHostByName(msg);
    else if (msg.Msg == msgHostByAddr_)
        HandleHostByAddr(msg);
    else if (msg.Msg == msgCloseDelayed_)
        Close();
    else if (msg.Msg == msgTestException_)
        throw ESocketException(L"Test exception in WSocket");
    else
        TIcsWndControl::WndProc(msg);
}

void TCustomWSocket::HandleSocketMessage(const TIcsMessage& msg) {
    if (static_cast<SOCKET>(msg.WParam) != handle_ || suspended_) return;
    unsigned events = WSAGETSELECTEVENT(msg.LParam);
    if (events & FD_CONNECT) HandleFdConnect(msg);
    if (events & FD_READ) HandleFdRead(msg);
    if (events & FD_WRITE) HandleFdWrite(msg);
    if (events & FD_ACCEPT) HandleFdAccept(msg);
    if (events & FD_CLOSE) HandleFdClose(msg);
}

void TCustomWSocket::HandleFdConnect(const TIcsMessage& msg) {
    if (state_ == TSocketState::wsConnected) return;
    uint16_t error = WSAGETSELECTERROR(msg.LParam);
    SetState(TSocketState::wsConnected);
    SessionConnectedNotify(error);
    if (error != 0 && state_ != TSocketState::wsClosed) Close();
}

void TCustomWSocket::HandleFdRead(const TIcsMessage& msg) {
    uint16_t error = WSAGETSELECTERROR(msg.LParam);
    if (state_ != TSocketState::wsConnected) {
        SetState(TSocketState::wsConnected);
        SessionConnectedNotify(error);
    }
    ReceiveLoop(error, ComponentOptions);
}

void TCustomWSocket::HandleFdWrite(const TIcsMessage& msg) {
    TryToSend();
    if (sendBufferEmpty_) TriggerDataSent(WSAGETSELECTERROR(msg.LParam));
}

void TCustomWSocket::HandleFdAccept(const TIcsMessage& msg) { TriggerSessionAvailable(WSAGETSELECTERROR(msg.LParam)); }

void TCustomWSocket::HandleFdClose(const TIcsMessage& msg) {
    if (state_ == TSocketState::wsConnecting || handle_ == INVALID_SOCKET) return;
    ReceiveLoop(0, ComponentOptions & ~wsoNoReceiveLoop);
    if (!closedReported_) {
        closedReported_ = true;
        TriggerSessionClosed(WSAGETSELECTERROR(msg.LParam));
    }
    if (state_ != TSocketState::wsClosed) Close();
}

void TCustomWSocket::ReceiveLoop(uint16_t errCode, unsigned options) {
    try {
        for (;;) {
            LastError = 0;
            if (!TriggerDataAvailable(errCode)) {
                char discard[1024];
                if (RecvRaw(discard, sizeof(discard), 0) == SOCKET_ERROR) {
                    LastError = ws::WSAGetLastError();
                    if (LastError == WSAEWOULDBLOCK) {
                        LastError = 0;
                        break;
                    }
                }
            }
            if (options & wsoNoReceiveLoop) break;
            if (LastError != 0) {
                if (LastError == -1) LastError = 0;
                break;
            }
            if (handle_ == INVALID_SOCKET) break;
            u_long pending = 0;
            if (ws::ioctlsocket(handle_, FIONREAD, &pending) == SOCKET_ERROR) {
                LastError = ws::WSAGetLastError();
                break;
            }
            if (pending == 0) break;
        }
    } catch (...) {
        // A handler's error ends this pass; the next message reads on.
    }
}

// --- connect ---

bool TCustomWSocket::ResolveTarget(const wchar_t* context, bool resolveLocalPort, bool listening) {
    try {
        std::string proto = WideToAnsi(proto_);
        if (!protoLookedUp_) {
            if (listening && proto.size() >= 4 && SameTextAscii(proto_.substr(0, 4), L"raw_")) {
                socketKind_ = SOCK_RAW;
                protocolNumber_ = ResolveProtocolNumber(proto.substr(4, 10));
            } else {
                protocolNumber_ = ResolveProtocolNumber(proto);
                if (listening)
                    socketKind_ = protocolNumber_ == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
                else
                    socketKind_ = protocolNumber_ == IPPROTO_TCP   ? SOCK_STREAM
                                  : protocolNumber_ == IPPROTO_UDP ? SOCK_DGRAM
                                                                   : SOCK_RAW;
            }
            protoLookedUp_ = true;
        }
        std::wstring addr = addr_, port = port_;
        if (!listening) ConnectTarget(addr, port);
        if (!portLookedUp_) {
            portValue_ = static_cast<uint16_t>(ResolvePortNumber(WideToAnsi(port), proto));
            sockAddr_.sin_port = ws::htons(portValue_);
            portLookedUp_ = true;
        }
        if (resolveLocalPort && !localPortLookedUp_) {
            localPortValue_ = static_cast<uint16_t>(ResolvePortNumber(WideToAnsi(localPort_), proto));
            localPortLookedUp_ = true;
        }
        if (!addrLookedUp_) {
            sockAddr_.sin_addr.s_addr = ResolveHostAddr(WideToAnsi(addr));
            addrLookedUp_ = true;
        }
        return true;
    } catch (const std::exception& e) {
        const auto* engineError = dynamic_cast<const EEngineError*>(&e);
        RaiseSocketError(std::wstring(context) + (engineError ? engineError->Message() : Utf8ToWide(e.what())));
        return false;
    }
}

bool TCustomWSocket::CreateSocket(const std::wstring& funcName) {
    DiscardSendBuffer();
    handle_ = ws::socket(AF_INET, socketKind_, protocolNumber_);
    if (handle_ == INVALID_SOCKET) {
        ReportWinsockError(funcName);
        return false;
    }
    if (LogEnabled(TLogOption::loWsockInfo))
        WriteLog(TLogOption::loWsockInfo, LogPrefix() + L"Socket handle created " + std::to_wstring(handle_));
    return true;
}

bool TCustomWSocket::ReadSystemBuffers() {
    int size = sizeof(int);
    if (WSocket_getsockopt(handle_, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&systemSendBuffer_), &size) ==
        SOCKET_ERROR) {
        ReportWinsockError(L"getsockopt(SO_SNDBUF)");
        return false;
    }
    size = sizeof(int);
    if (WSocket_getsockopt(handle_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&systemReceiveBuffer_),
                           &size) == SOCKET_ERROR) {
        ReportWinsockError(L"getsockopt(SO_RCVBUF)");
        return false;
    }
    return true;
}

bool TCustomWSocket::SetSocketOption(int level, int option, int value, const wchar_t* funcName) {
    if (ws::setsockopt(handle_, level, option, reinterpret_cast<const char*>(&value), sizeof(value)) == 0)
        return true;
    ReportWinsockError(funcName);
    return false;
}

bool TCustomWSocket::RegisterEvents(long mask, const wchar_t* funcName) {
    eventMask_ = mask;
    if (ws::WSAAsyncSelect(handle_, WindowHandle(), msgAsyncSelect_, eventMask_) == 0) return true;
    ReportWinsockError(funcName);
    return false;
}

// A socket whose set-up failed is closed again, so that a failed Connect or
// Listen leaves no handle behind and claims no state it does not have.
void TCustomWSocket::AbandonSocket() {
    if (handle_ != INVALID_SOCKET) ws::closesocket(handle_);
    handle_ = INVALID_SOCKET;
    SetState(TSocketState::wsClosed);
}

void TCustomWSocket::Connect() {
    if (handle_ != INVALID_SOCKET && state_ != TSocketState::wsClosed)
        return RaiseSocketError(L"Connect: Socket already in use");
    if (!portGiven_) return RaiseSocketError(L"Connect: No Port Specified");
    if (!addrGiven_) return RaiseSocketError(L"Connect: No IP Address Specified");
    if (!protoGiven_) return RaiseSocketError(L"Connect: No Protocol Specified");
    if (!ResolveTarget(L"connect: ", true, false)) return;
    if (!CreateSocket(L"Connect (socket)")) return;
    try {
        if (!SetUpConnect()) AbandonSocket();
    } catch (...) {
        AbandonSocket();
        throw;
    }
}

bool TCustomWSocket::SetUpConnect() {
    if (!ReadSystemBuffers()) return false;
    SetState(TSocketState::wsOpened);
    if (state_ != TSocketState::wsOpened) {
        ws::WSASetLastError(WSAEINVAL);
        ReportWinsockError(L"Connect (Invalid operation in OnChangeState)");
        return false;
    }
    if (!(IsDatagram() ? ConnectDatagramOptions() : ConnectStreamOptions())) return false;
    if (!RegisterEvents(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE, L"WSAAsyncSelect")) return false;
    if (IsDatagram()) {
        SetState(TSocketState::wsConnected);
        SessionConnectedNotify(0);
        return true;
    }
    if (LogEnabled(TLogOption::loWsockInfo))
        WriteLog(TLogOption::loWsockInfo, L"TWSocket will connect to " +
                                              AnsiToWide(DottedAddress(sockAddr_.sin_addr.s_addr)) + L":" +
                                              std::to_wstring(portValue_));
    if (ws::connect(handle_, reinterpret_cast<const sockaddr*>(&sockAddr_), sizeof(sockAddr_)) == 0 ||
        ws::WSAGetLastError() == WSAEWOULDBLOCK) {
        SetState(TSocketState::wsConnecting);
        return true;
    }
    LastError = ws::WSAGetLastError();
    ReportWinsockError(L"Connect");
    return false;
}

bool TCustomWSocket::ConnectDatagramOptions() {
    if (!BindLocal()) return false;
    if (MultiCast) {
        // WinSock 1.1's numbers for the multicast options.
        constexpr int kMulticastIf = 2, kMulticastTtl = 3;
        if (MultiCastIpTTL != 1 &&
            !SetSocketOption(IPPROTO_IP, kMulticastTtl, MultiCastIpTTL, L"setsockopt(IP_MULTICAST_TTL)"))
            return false;
        if (localAddr_ != L"0.0.0.0") {
            int local = static_cast<int>(ResolveHostAddr(WideToAnsi(localAddr_)));
            if (!SetSocketOption(IPPROTO_IP, kMulticastIf, local, L"setsockopt(IP_MULTICAST_IF)")) return false;
        }
    }
    if (sockAddr_.sin_addr.s_addr == INADDR_BROADCAST)
        return SetSocketOption(SOL_SOCKET, SO_BROADCAST, 1, L"setsockopt(SO_BROADCAST)");
    return true;
}

bool TCustomWSocket::ConnectStreamOptions() {
    if (!SetSocketOption(SOL_SOCKET, SO_REUSEADDR, 1, L"setsockopt(SO_REUSEADDR)")) return false;
    if ((ComponentOptions & wsoTcpNoDelay) && !ApplyNoDelay()) return false;
    ApplyLinger();
    ApplyKeepAlive();
    return (localPortValue_ == 0 && localAddr_ == L"0.0.0.0") || BindLocal();
}

bool TCustomWSocket::ApplyNoDelay() {
    return SetSocketOption(IPPROTO_TCP, TCP_NODELAY, -1, L"setsockopt(IPPROTO_TCP, TCP_NODELAY)");
}

void TCustomWSocket::ApplyLinger() {
    if (LingerOnOff == TSocketLingerOnOff::wsLingerNoSet) return;
    if (handle_ == INVALID_SOCKET) return RaiseSocketError(L"Cannot set linger option at this time");
    linger value{static_cast<u_short>(LingerOnOff == TSocketLingerOnOff::wsLingerOn ? 1 : 0),
                 static_cast<u_short>(LingerTimeout)};
    if (ws::setsockopt(handle_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&value), sizeof(value)) != 0)
        ReportWinsockError(L"setsockopt(SO_LINGER)");
}

void TCustomWSocket::ApplyKeepAlive() {
    if (KeepAliveOnOff == TSocketKeepAliveOnOff::wsKeepAliveOnSystem) {
        SetSocketOption(SOL_SOCKET, SO_KEEPALIVE, 1, L"setsockopt(SO_KEEPALIVE)");
    } else if (KeepAliveOnOff == TSocketKeepAliveOnOff::wsKeepAliveOnCustom) {
        uint32_t values[3] = {1, KeepAliveTime, KeepAliveInterval};
        char out[12];
        DWORD returned = 0;
        constexpr DWORD kKeepAliveVals = 0x98000004;  // SIO_KEEPALIVE_VALS
        if (WSocket_WSAIoctl(handle_, kKeepAliveVals, values, sizeof(values), out, sizeof(out), &returned) != 0)
            ReportWinsockError(L"WSocket_WSAIoctl(SIO_KEEPALIVE_VALS)");
    }
}

bool TCustomWSocket::BindLocal() {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = ws::htons(localPortValue_);
    local.sin_addr.s_addr = ResolveHostAddr(WideToAnsi(localAddr_));
    if (ws::bind(handle_, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        RaiseSocketError(L"Bind socket failed - " + WinsockErrorWithCode(ws::WSAGetLastError()));
        return false;
    }
    int length = sizeof(local);
    if (ws::getsockname(handle_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        RaiseSocketError(L"Winsock get socket name failed - " + WinsockErrorWithCode(ws::WSAGetLastError()));
        return false;
    }
    localPortValue_ = ws::ntohs(local.sin_port);
    localPort_ = std::to_wstring(localPortValue_);
    return true;
}

// --- close ---

void TCustomWSocket::DoClose(bool shut, uint16_t errCode) {
    if (handle_ == INVALID_SOCKET) {
        if (state_ != TSocketState::wsClosed) {
            SetState(TSocketState::wsClosed);
            ResetToDefaults();
        }
        return;
    }
    if (state_ == TSocketState::wsClosed) return;
    if (shut) Shutdown(SD_SEND);
    while (ws::closesocket(handle_) != 0) {
        LastError = ws::WSAGetLastError();
        if (LastError == WSANOTINITIALISED) break;
        if (LastError != WSAEWOULDBLOCK) {
            handle_ = INVALID_SOCKET;
            return ReportWinsockError(L"Disconnect (closesocket)");
        }
        PumpMessages();
    }
    handle_ = INVALID_SOCKET;
    SetState(TSocketState::wsClosed);
    if (!destroying_ && !closedReported_) {
        closedReported_ = true;
        TriggerSessionClosed(errCode);
    }
    try {
        ResetToDefaults();
    } catch (...) {
    }
}

void TCustomWSocket::DoAbort(uint16_t errCode) {
    CancelLookupImpl(true);
    DiscardSendBuffer();
    if (state_ == TSocketState::wsConnected && protocolNumber_ == IPPROTO_TCP) {
        LingerOnOff = TSocketLingerOnOff::wsLingerOff;
        ApplyLinger();
    }
    DoClose(false, errCode);
}

void TCustomWSocket::CloseLater() { PostToSelf(msgCloseDelayed_); }

void TCustomWSocket::Shutdown(int how) {
    if (LogEnabled(TLogOption::loWsockInfo))
        WriteLog(TLogOption::loWsockInfo, LogPrefix() + L"TCustomWSocket.Shutdown " + std::to_wstring(how) + L" " +
                                              std::to_wstring(handle_));
    if (handle_ != INVALID_SOCKET) ws::shutdown(handle_, how);
}

}  // namespace kf
