// Listening sockets, adopted handles, socket-level settings and address
// queries of the socket component.
#include "engine/core/Text.h"
#include "net/NameResolution.h"
#include "net/NetLogger.h"
#include "net/SocketError.h"
#include "net/WSocket.h"
#include "net/WinsockApi.h"

#include <ws2tcpip.h>

namespace kf {

void TCustomWSocket::Listen() {
    for (auto [given, what] : {std::pair{portGiven_, L"port"}, {protoGiven_, L"protocol"}, {addrGiven_, L"address"}}) {
        if (given) continue;
        ws::WSASetLastError(WSAEINVAL);
        return ReportWinsockError(std::wstring(L"listen: ") + what + L" not assigned");
    }
    if (!ResolveTarget(L"listen: ", false, true)) return;
    if (!CreateSocket(L"socket")) return;
    try {
        if (!SetUpListen()) AbandonSocket();
    } catch (...) {
        AbandonSocket();
        throw;
    }
}

bool TCustomWSocket::SetUpListen() {
    if (IsDatagram() && ReuseAddr && !SetSocketOption(SOL_SOCKET, SO_REUSEADDR, 1, L"setsockopt(SO_REUSEADDR)"))
        return false;
    if (ws::bind(handle_, reinterpret_cast<const sockaddr*>(&sockAddr_), sizeof(sockAddr_)) != 0) {
        ReportWinsockError(L"Bind");
        return false;
    }
    SetState(TSocketState::wsBound);
    if (!ListenByKind() || !ReadSystemBuffers()) return false;
    long mask = socketKind_ == SOCK_STREAM ? FD_ACCEPT | FD_CLOSE : FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE;
    return RegisterEvents(mask, L"WSAASyncSelect");
}

bool TCustomWSocket::ListenByKind() {
    if (socketKind_ == SOCK_STREAM) {
        if (ws::listen(handle_, ListenBacklog) != 0) {
            ReportWinsockError(L"Listen");
            return false;
        }
        SetState(TSocketState::wsListening);
        return true;
    }
    if (socketKind_ == SOCK_DGRAM && MultiCast) {
        constexpr int kAddMembership = 5;  // WinSock 1.1's number
        ip_mreq group{};
        group.imr_multiaddr.s_addr = ResolveHostAddr(WideToAnsi(MultiCastAddrStr));
        group.imr_interface.s_addr = ResolveHostAddr(WideToAnsi(Addr()));
        if (ws::setsockopt(handle_, IPPROTO_IP, kAddMembership, reinterpret_cast<const char*>(&group),
                           sizeof(group)) != 0) {
            ReportWinsockError(L"setsockopt(IP_ADD_MEMBERSHIP)");
            return false;
        }
    } else if (socketKind_ == SOCK_RAW && (ComponentOptions & wsoSIO_RCVALL)) {
        constexpr DWORD kReceiveAll = 0x98000001;  // SIO_RCVALL
        DWORD on = 1, returned = 0;
        if (WSocket_WSAIoctl(handle_, kReceiveAll, &on, sizeof(on), nullptr, 0, &returned) != 0) {
            ReportWinsockError(L"WSAIoctl(SIO_RCVALL)");
            return false;
        }
    } else if (socketKind_ != SOCK_DGRAM && socketKind_ != SOCK_RAW) {
        ReportWinsockError(L"Listen: unexpected protocol.");
        return false;
    }
    SetState(TSocketState::wsListening);
    SetState(TSocketState::wsConnected);
    SessionConnectedNotify(0);
    return true;
}

SOCKET TCustomWSocket::Accept() {
    if (state_ != TSocketState::wsListening) {
        ws::WSASetLastError(WSAEINVAL);
        ReportWinsockError(L"not a listening socket");
        return INVALID_SOCKET;
    }
    int length = sizeof(sockAddr_);
    SOCKET accepted = ws::accept(handle_, reinterpret_cast<sockaddr*>(&sockAddr_), &length);
    if (accepted == INVALID_SOCKET) {
        ReportWinsockError(L"Accept");
        return INVALID_SOCKET;
    }
    if (LogEnabled(TLogOption::loWsockInfo))
        WriteLog(TLogOption::loWsockInfo, LogPrefix() + L"Socket accepted " + std::to_wstring(accepted));
    return accepted;
}

void TCustomWSocket::Dup(SOCKET newHandle) {
    if (newHandle == 0 || newHandle == INVALID_SOCKET) {
        ws::WSASetLastError(WSAEINVAL);
        return ReportWinsockError(L"Dup");
    }
    if (state_ != TSocketState::wsClosed) {
        int result = ws::closesocket(handle_);
        handle_ = INVALID_SOCKET;
        if (result != 0) return ReportWinsockError(L"Dup (closesocket)");
        SetState(TSocketState::wsClosed);
    }
    handle_ = newHandle;
    if (!ReadSystemBuffers()) return;
    if ((ComponentOptions & wsoTcpNoDelay) && !ApplyNoDelay()) return;
    ApplyLinger();
    ApplyKeepAlive();
    if (RegisterEvents(FD_READ | FD_WRITE | FD_CLOSE, L"WSAAsyncSelect")) AdoptedConnected();
}

void TCustomWSocket::AdoptedConnected() {
    if (activity_) activity_->MarkConnected();
    totalReceived_ = totalSent_ = 0;
    SetState(TSocketState::wsConnected);
}

void TCustomWSocket::DrainUntilClosed() {
    while (handle_ != INVALID_SOCKET && state_ != TSocketState::wsClosed) {
        PumpMessages();
        u_long pending = 0;
        if (handle_ == INVALID_SOCKET || ws::ioctlsocket(handle_, FIONREAD, &pending) == SOCKET_ERROR) break;
        if (pending > 0) TriggerDataAvailable(0);
        if (handle_ == INVALID_SOCKET) break;
        char byte;
        if (RecvRaw(&byte, 1, 0) < 1) {
            LastError = ws::WSAGetLastError();
            if (LastError != WSAEWOULDBLOCK) break;
        }
        PumpMessages();
    }
}

void TCustomWSocket::SuspendEvents() {
    suspended_ = true;
    if (handle_ != INVALID_SOCKET) ws::WSAAsyncSelect(handle_, WindowHandle(), 0, 0);
}

void TCustomWSocket::ResumeEvents() {
    suspended_ = false;
    if (handle_ != INVALID_SOCKET) ws::WSAAsyncSelect(handle_, WindowHandle(), msgAsyncSelect_, eventMask_);
}

void TCustomWSocket::SetSystemSendBuffer(int value) {
    if (WSocket_setsockopt(handle_, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&value), sizeof(value)) != 0)
        return ReportWinsockError(L"setsockopt(SO_SNDBUF)");
    systemSendBuffer_ = value;
}

void TCustomWSocket::SetSystemReceiveBuffer(int value) {
    if (WSocket_setsockopt(handle_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&value), sizeof(value)) != 0)
        return ReportWinsockError(L"setsockopt(SO_RCVBUF)");
    systemReceiveBuffer_ = value;
}

// --- addresses ---

int TCustomWSocket::GetPeerName(sockaddr_in& name) {
    if (state_ != TSocketState::wsConnected) return -1;
    int length = sizeof(name);
    return ws::getpeername(handle_, reinterpret_cast<sockaddr*>(&name), &length);
}

std::wstring TCustomWSocket::PeerAddress() {
    sockaddr_in peer{};
    if (state_ != TSocketState::wsConnected) return L"error";
    if (GetPeerName(peer) != 0) {
        ReportWinsockError(L"GetPeerName");
        return L"error";
    }
    return AnsiToWide(DottedAddress(peer.sin_addr.s_addr));
}

std::wstring TCustomWSocket::GetPeerPort() {
    sockaddr_in peer{};
    if (state_ != TSocketState::wsConnected) return L"error";
    if (GetPeerName(peer) != 0) {
        ReportWinsockError(L"GetPeerPort");
        return L"error";
    }
    return std::to_wstring(ws::ntohs(peer.sin_port));
}

int TCustomWSocket::QuerySockName(sockaddr_in& address, int& len) {
    return ws::getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &len);
}

std::wstring TCustomWSocket::LocalBoundPort() {
    sockaddr_in local{};
    int length = sizeof(local);
    bool bound = state_ == TSocketState::wsBound || state_ == TSocketState::wsConnected ||
                 state_ == TSocketState::wsListening;
    if (!bound || QuerySockName(local, length) != 0) return L"error";
    return std::to_wstring(ws::ntohs(local.sin_port));
}

std::wstring TCustomWSocket::LocalBoundAddr() {
    sockaddr_in local{};
    int length = sizeof(local);
    bool bound = state_ == TSocketState::wsBound || state_ == TSocketState::wsConnected ||
                 state_ == TSocketState::wsListening;
    if (!bound || QuerySockName(local, length) != 0) return L"error";
    return AnsiToWide(DottedAddress(local.sin_addr.s_addr));
}

}  // namespace kf
