// The socket's send and receive operations over the send block chain.
#include "engine/core/Text.h"
#include "net/NetHelpers.h"
#include "net/NetLogger.h"
#include "net/SocketError.h"
#include "net/WSocket.h"
#include "net/WinsockApi.h"

#include <algorithm>

namespace kf {

namespace {

// Errors that mean the connection is gone: the socket closes and reports
// the error as the session-closed code.
bool IsLostConnection(int error) {
    return error == WSAECONNRESET || error == WSAENOTSOCK || error == WSAENOTCONN || error == WSAEINVAL ||
           error == WSAECONNABORTED;
}

}  // namespace

void TCustomWSocket::BufferSendData(const void* data, int len) {
    if (len <= 0 || !data) return;
    std::lock_guard guard(sendBuffer_.Lock());
    sendBuffer_.Write(data, len);
    bufferedBytes_ += len;
    sendBufferEmpty_ = false;
}

int TCustomWSocket::BufferSendString(const std::string& bytes) {
    BufferSendData(bytes.data(), static_cast<int>(bytes.size()));
    return static_cast<int>(bytes.size());
}

int TCustomWSocket::BufferSendString(const std::wstring& text, unsigned codePage) {
    return BufferSendString(EncodeCodePage(codePage, text));
}

void TCustomWSocket::DiscardSendBuffer() {
    std::lock_guard guard(sendBuffer_.Lock());
    sendBuffer_.DeleteAllData();
    bufferedBytes_ = 0;
}

void TCustomWSocket::TryToSend() {
    std::lock_guard guard(sendBuffer_.Lock());
    if (handle_ == INVALID_SOCKET || sendBuffer_.IsEmpty()) {
        sendBufferEmpty_ = true;
        return;
    }
    for (;;) {
        const char* data = nullptr;
        int len = sendBuffer_.Peek(data);
        if (len <= 0) {
            sendBufferEmpty_ = true;
            return;
        }
        int sent = RawSend(data, len);
        if (sent > 0) bufferedBytes_ = std::max(0, bufferedBytes_ - sent);
        if (sent == 0) return;
        if (sent < 0) {
            int error = ws::WSAGetLastError();
            if (IsLostConnection(error)) {
                if (LogEnabled(TLogOption::loWsockErr))
                    WriteLog(TLogOption::loWsockErr, LogPrefix() + L"Winsock Send failed - " + WinsockErrorWithCode(error));
                closedReported_ = true;
                Close();
                TriggerSessionClosed(static_cast<uint16_t>(error));
            } else if (error != WSAEWOULDBLOCK) {
                ReportWinsockError(L"TryToSend failed");
            }
            return;
        }
        sendBuffer_.Remove(sent);
        if (sent < len) return;  // FD_WRITE resumes
    }
}

int TCustomWSocket::RawSend(const void* data, int len) {
    const char* bytes = static_cast<const char*>(data);
    int result = IsDatagram() ? ws::sendto(handle_, bytes, len, sendFlagsWord_,
                                           reinterpret_cast<const sockaddr*>(&sockAddr_), sizeof(sockAddr_))
                              : ws::send(handle_, bytes, len, sendFlagsWord_);
    if (result > 0) {
        totalSent_ += static_cast<uint64_t>(result);
        if (activity_) activity_->SentTick = TickNow();
        if (OnSendData) OnSendData(this, result);
    }
    return result;
}

int TCustomWSocket::Send(const void* data, int len) {
    if (state_ != TSocketState::wsConnected && state_ != TSocketState::wsSocksConnected) {
        ws::WSASetLastError(WSAENOTCONN);
        ReportWinsockError(L"Send");
        return -1;
    }
    sendBufferEmpty_ = false;
    if (len > 0)
        BufferSendData(data, len);
    else
        len = 0;
    TryToSend();
    // The data-sent event always comes from the message loop, never from
    // inside Send.
    if (sendBufferEmpty_) PostToSelf(msgAsyncSelect_, handle_, WSAMAKESELECTREPLY(FD_WRITE, 0));
    return len;
}

int TCustomWSocket::SendString(const std::string& bytes) {
    return bytes.empty() ? 0 : Send(bytes.data(), static_cast<int>(bytes.size()));
}

int TCustomWSocket::SendText(const std::wstring& text, unsigned codePage) {
    return SendString(EncodeCodePage(codePage, text));
}

int TCustomWSocket::SendTo(const sockaddr_in& dest, const void* data, int len) {
    int result = ws::sendto(handle_, static_cast<const char*>(data), len, sendFlagsWord_,
                            reinterpret_cast<const sockaddr*>(&dest), sizeof(dest));
    if (result > 0) {
        totalSent_ += static_cast<uint64_t>(result);
        if (OnSendData) OnSendData(this, result);
    }
    if (sendBufferEmpty_ && IsDatagram()) PostToSelf(msgAsyncSelect_, handle_, WSAMAKESELECTREPLY(FD_WRITE, 0));
    return result;
}

void TCustomWSocket::Flush() {
    while (handle_ != INVALID_SOCKET && !sendBufferEmpty_) {
        TryToSend();
        PumpMessages();
    }
}

int TCustomWSocket::RecvRaw(void* buffer, int len, int flags) {
    int result = ws::recv(handle_, static_cast<char*>(buffer), len, flags);
    filledLastRead_ = result >= len;
    if (result > 0 && activity_) activity_->ReceivedTick = TickNow();
    return result;
}

int TCustomWSocket::RecvFromRaw(void* buffer, int len, int flags, sockaddr_in& from, int& fromLen) {
    int result = ws::recvfrom(handle_, static_cast<char*>(buffer), len, flags, reinterpret_cast<sockaddr*>(&from),
                              &fromLen);
    filledLastRead_ = result >= len;
    return result;
}

int TCustomWSocket::Receive(void* buffer, int bufferSize) {
    int result = RecvRaw(buffer, bufferSize, 0);
    if (result < 0)
        LastError = ws::WSAGetLastError();
    else
        totalReceived_ += static_cast<uint64_t>(result);
    return result;
}

int TCustomWSocket::ReceiveFrom(void* buffer, int bufferSize, sockaddr_in& from, int& fromLen) {
    int result = RecvFromRaw(buffer, bufferSize, 0, from, fromLen);
    if (result < 0)
        LastError = ws::WSAGetLastError();
    else
        totalReceived_ += static_cast<uint64_t>(result);
    return result;
}

int TCustomWSocket::PendingCount() {
    u_long pending = 0;
    if (ws::ioctlsocket(handle_, FIONREAD, &pending) == SOCKET_ERROR) {
        ReportWinsockError(L"ioctlSocket");
        return -1;
    }
    return static_cast<int>(pending);
}

std::string TCustomWSocket::ReceiveString() {
    int n = PendingCount();
    if (n < 0) return {};
    // Nothing reported pending may still mean a few bytes are on their way.
    std::string bytes(static_cast<size_t>(n == 0 ? 255 : n), '\0');
    int received = Receive(bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max(received, 0)));
    return bytes;
}

std::wstring TCustomWSocket::ReceiveText(unsigned codePage) { return DecodeCodePage(codePage, ReceiveString()); }

}  // namespace kf
