#pragma once
// The socket component: one WinSock socket in non-blocking, event-driven
// mode. Every network event (connect finished, data readable, send space,
// incoming connection, peer closed, name lookup finished) arrives as a
// message at the component's hidden window and becomes an event; Connect,
// Send, Close and the lookups return at once and report later. Layers
// (line mode, the synchronous wait, timeouts, the bandwidth limit) derive
// from this core and override its trigger operations.
#include "net/HiddenWindowComponent.h"
#include "net/SendBuffer.h"

#include <winsock2.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kf {

class TIcsLogger;
enum class TLogOption : int;

enum class TSocketState {
    wsInvalidState, wsOpened, wsBound, wsConnecting, wsSocksConnected,
    wsConnected, wsAccepting, wsListening, wsClosed
};
enum class TSocketSendFlags { wsSendNormal, wsSendUrgent };
enum class TSocketLingerOnOff { wsLingerOff, wsLingerOn, wsLingerNoSet };
enum class TSocketKeepAliveOnOff { wsKeepAliveOff, wsKeepAliveOnCustom, wsKeepAliveOnSystem };

// Members of ComponentOptions.
enum TWSocketOption : unsigned {
    wsoNoReceiveLoop = 1,
    wsoTcpNoDelay = 2,
    wsoSIO_RCVALL = 4,
    wsoNoHttp10Tunnel = 8,
};

// The activity times of a connection, as 32-bit millisecond ticks.
class TWSocketCounter {
public:
    virtual ~TWSocketCounter() = default;
    virtual void MarkConnected();
    // The most recent of the three ticks, measured back from now, so that a
    // wrap of the tick counter does not make an old tick look recent.
    uint32_t LatestActivityTick() const;

    FILETIME ConnectTime{};
    uint32_t ConnectedTick = 0;
    uint32_t ReceivedTick = 0;
    uint32_t SentTick = 0;
};

class TCustomWSocket;
using TSocketErrorEvent = std::function<void(TCustomWSocket* sender, uint16_t errCode)>;
using TSendDataEvent = std::function<void(TCustomWSocket* sender, int bytesSent)>;
using TChangeStateEvent = std::function<void(TCustomWSocket* sender, TSocketState oldState, TSocketState newState)>;
using TSocketNotifyEvent = std::function<void(TCustomWSocket* sender)>;

class TCustomWSocket : public TIcsWndControl {
public:
    TCustomWSocket();
    ~TCustomWSocket() override;

    // --- target and local endpoint ---
    const std::wstring& Addr() const { return addr_; }
    void SetAddr(const std::wstring& value);
    const std::wstring& Port() const { return port_; }
    virtual void SetPort(const std::wstring& value);
    const std::wstring& Proto() const { return proto_; }
    virtual void SetProto(const std::wstring& value);
    const std::wstring& LocalAddr() const { return localAddr_; }
    void SetLocalAddr(const std::wstring& value);
    const std::wstring& LocalPort() const { return localPort_; }
    void SetLocalPort(const std::wstring& value);

    TSocketState State() const { return state_; }
    SOCKET SocketHandle() const { return handle_; }
    int LastError = 0;

    // --- options read at connect ---
    bool MultiCast = false;
    std::wstring MultiCastAddrStr;
    int MultiCastIpTTL = 1;
    int FlushTimeout = 60;  // kept for the published interface; nothing reads it
    TSocketLingerOnOff LingerOnOff = TSocketLingerOnOff::wsLingerOn;
    int LingerTimeout = 0;
    TSocketKeepAliveOnOff KeepAliveOnOff = TSocketKeepAliveOnOff::wsKeepAliveOff;
    uint32_t KeepAliveTime = 0;
    uint32_t KeepAliveInterval = 0;
    bool ReuseAddr = false;
    unsigned ComponentOptions = 0;
    int ListenBacklog = 5;

    TSocketSendFlags SendFlags() const;
    void SetSendFlags(TSocketSendFlags value);
    int BufSize() const { return sendBuffer_.BufSize(); }
    virtual void SetBufSize(int value) { sendBuffer_.SetBufSize(value); }
    int SystemSendBuffer() const { return systemSendBuffer_; }
    void SetSystemSendBuffer(int value);
    int SystemReceiveBuffer() const { return systemReceiveBuffer_; }
    void SetSystemReceiveBuffer(int value);
    // The WinSock version asked for at start-up (global; refused once loaded).
    void SetReqVerLow(uint8_t value);
    void SetReqVerHigh(uint8_t value);

    TIcsLogger* IcsLogger() const { return logger_; }
    void SetIcsLogger(TIcsLogger* logger);

    // --- counters ---
    uint64_t TotalReceived() const { return totalReceived_; }
    uint64_t TotalSent() const { return totalSent_; }
    bool SendBufferEmpty() const { return sendBufferEmpty_; }
    int BufferedBytes() const { return bufferedBytes_; }
    TWSocketCounter* Activity() const { return activity_.get(); }
    std::function<std::unique_ptr<TWSocketCounter>()> ActivityClass = [] {
        return std::make_unique<TWSocketCounter>();
    };
    void CreateActivity();

    // --- lookups ---
    const std::wstring& LookupResult() const { return lookupResult_; }
    const std::vector<std::wstring>& LookupResults() const { return lookupResults_; }
    virtual void DnsLookup(const std::wstring& hostName);
    virtual void ReverseLookup(const std::wstring& hostAddr);
    virtual void ReverseLookupSync(const std::wstring& hostAddr);
    void CancelLookup() { CancelLookupImpl(false); }

    // --- session ---
    virtual void Connect();
    virtual void Close() { DoClose(true, 0); }
    void CloseLater();
    virtual void Abort() { DoAbort(0); }
    virtual void Flush();
    void DrainUntilClosed();
    virtual void Listen();
    virtual SOCKET Accept();
    void Dup(SOCKET newHandle);
    void Shutdown(int how);
    void SuspendEvents();
    void ResumeEvents();

    // --- sending ---
    virtual int Send(const void* data, int len);
    int SendByte(char ch) { return Send(&ch, 1); }
    int SendString(const std::string& bytes);
    int SendText(const std::wstring& text, unsigned codePage = 0);
    virtual int SendTo(const sockaddr_in& dest, const void* data, int len);
    virtual void BufferSendData(const void* data, int len);
    int BufferSendString(const std::string& bytes);
    int BufferSendString(const std::wstring& text, unsigned codePage = 0);
    void DiscardSendBuffer();

    // --- receiving ---
    virtual int Receive(void* buffer, int bufferSize);
    std::string ReceiveString();
    std::wstring ReceiveText(unsigned codePage = 0);
    virtual int ReceiveFrom(void* buffer, int bufferSize, sockaddr_in& from, int& fromLen);
    virtual int PendingCount();

    // --- addresses ---
    std::wstring PeerAddress();
    std::wstring GetPeerPort();
    int GetPeerName(sockaddr_in& name);
    std::wstring LocalBoundPort();
    std::wstring LocalBoundAddr();
    int QuerySockName(sockaddr_in& address, int& len);

    // --- events ---
    TSocketErrorEvent OnDataAvailable, OnDataSent, OnSessionClosed, OnSessionAvailable, OnSessionConnected,
        OnDnsLookupDone;
    TSendDataEvent OnSendData;
    TChangeStateEvent OnChangeState;
    TSocketNotifyEvent OnError;

    void AttachToThread() override;
    void DetachFromThread() override;

protected:
    // --- hidden window ---
    int MessageNumberCount() const override { return TIcsWndControl::MessageNumberCount() + 7; }
    void AcquireMessageNumbers() override;
    void ReleaseMessageNumbers() override;
    void WndProc(TIcsMessage& msg) override;
    void AbortAfterException() override;
    // Numbers of the layers above, taken here: a base constructor cannot
    // reach a layer's override.
    UINT MsgLineTrigger() const { return msgLineTrigger_; }
    UINT MsgTunnelReconnect() const { return msgTunnelReconnect_; }

    // --- logging ---
    bool LogEnabled(TLogOption option) const;
    void WriteLog(TLogOption option, const std::wstring& text);
    std::wstring LogPrefix() const;

    // --- operations the layers extend ---
    virtual void ResetToDefaults();
    virtual void DoClose(bool shut, uint16_t errCode);
    virtual void DoAbort(uint16_t errCode);
    virtual void TryToSend();
    virtual int RawSend(const void* data, int len);
    virtual int RecvRaw(void* buffer, int len, int flags);
    virtual int RecvFromRaw(void* buffer, int len, int flags, sockaddr_in& from, int& fromLen);
    virtual void RaiseSocketError(const std::wstring& msg);
    void ReportWinsockError(const std::wstring& funcName);
    virtual bool TriggerDataAvailable(uint16_t errCode);
    virtual void TriggerSessionAvailable(uint16_t errCode);
    virtual void SessionConnectedNotify(uint16_t errCode);
    virtual void TriggerSessionConnected(uint16_t errCode);
    virtual void TriggerSessionClosed(uint16_t errCode);
    virtual void TriggerDataSent(uint16_t errCode);
    virtual void TriggerChangeState(TSocketState oldState, TSocketState newState);
    virtual void TriggerDnsLookupDone(uint16_t errCode);
    virtual void TriggerError();
    virtual void HandleFdConnect(const TIcsMessage& msg);
    virtual void HandleFdRead(const TIcsMessage& msg);
    virtual void HandleFdWrite(const TIcsMessage& msg);
    virtual void HandleFdAccept(const TIcsMessage& msg);
    virtual void HandleFdClose(const TIcsMessage& msg);
    virtual void AdoptedConnected();
    virtual bool BindLocal();
    // Where Connect goes: Addr and Port, unless a proxy layer names its server.
    virtual void ConnectTarget(std::wstring& addr, std::wstring& port) const {}

    void SetState(TSocketState newState);
    bool Destroying() const { return destroying_; }
    int SocketKind() const { return socketKind_; }
    int ProtocolNumber() const { return protocolNumber_; }

private:
    void HandleSocketMessage(const TIcsMessage& msg);
    void ReceiveLoop(uint16_t errCode, unsigned options);
    bool ResolveTarget(const wchar_t* context, bool resolveLocalPort, bool listening);
    bool CreateSocket(const std::wstring& funcName);
    bool SetUpConnect();
    bool SetUpListen();
    bool ReadSystemBuffers();
    bool ConnectStreamOptions();
    bool ConnectDatagramOptions();
    bool SetSocketOption(int level, int option, int value, const wchar_t* funcName);
    bool ApplyNoDelay();
    void ApplyLinger();
    void ApplyKeepAlive();
    bool RegisterEvents(long mask, const wchar_t* funcName);
    bool ListenByKind();
    void AbandonSocket();
    void CancelLookupImpl(bool silent);
    void HandleHostByName(const TIcsMessage& msg);
    void HandleHostByAddr(const TIcsMessage& msg);
    void FillAddressResults(const hostent* entry);
    void FillNameResults(const hostent* entry);
    bool StartLookup(bool validName, const wchar_t* invalidNameError);
    bool IsDatagram() const { return socketKind_ == SOCK_DGRAM; }

    std::wstring addr_, port_, proto_ = L"tcp", localAddr_ = L"0.0.0.0", localPort_ = L"0";
    bool addrGiven_ = false, addrLookedUp_ = false, portGiven_ = false, portLookedUp_ = false;
    bool protoGiven_ = true, protoLookedUp_ = false, localPortLookedUp_ = false;
    uint16_t portValue_ = 0, localPortValue_ = 0;
    int protocolNumber_ = IPPROTO_TCP;
    int socketKind_ = SOCK_STREAM;
    sockaddr_in sockAddr_{};
    SOCKET handle_ = INVALID_SOCKET;
    TSocketState state_ = TSocketState::wsClosed;
    long eventMask_ = 0;
    bool suspended_ = false;
    bool closedReported_ = false;
    bool destroying_ = false;

    TIcsBufferHandler sendBuffer_;
    bool sendBufferEmpty_ = true;
    int bufferedBytes_ = 0;
    uint64_t totalReceived_ = 0, totalSent_ = 0;
    bool filledLastRead_ = false;
    int sendFlagsWord_ = 0;
    int systemSendBuffer_ = 0, systemReceiveBuffer_ = 0;

    UINT msgAsyncSelect_ = 0, msgHostByName_ = 0, msgHostByAddr_ = 0, msgCloseDelayed_ = 0,
         msgTestException_ = 0, msgLineTrigger_ = 0, msgTunnelReconnect_ = 0;

    std::wstring lookupResult_;
    std::vector<std::wstring> lookupResults_;
    HANDLE lookupRequest_ = nullptr;
    std::array<char, MAXGETHOSTSTRUCT + 1> hostEntryBuffer_{};
    bool lookupDoneEarly_ = false;
    TIcsMessage earlyLookupMsg_{};

    std::unique_ptr<TWSocketCounter> activity_;
    TIcsLogger* logger_ = nullptr;
};

}  // namespace kf
