#pragma once
// The SOCKS layer of the socket: with SocksServer set, Connect goes to the
// SOCKS server and asks it, in SOCKS 4, 4A or 5 (with user and password
// for SOCKS 5 when asked to), to connect to Addr and Port; only then is the
// session reported connected to the layers above, and from then on the
// connection carries the application's bytes unchanged.
#include "net/HttpTunnelWSocket.h"

#include <functional>
#include <string>

namespace kf {

enum class TSocksAuthentication { socksNoAuthentication, socksAuthenticateUsercode };
enum class TSocksAuthState { socksAuthStart, socksAuthSuccess, socksAuthFailure, socksAuthNotRequired };

using TSocksErrorEvent = std::function<void(TCustomWSocket* sender, int error, const std::wstring& msg)>;
using TSocksAuthStateEvent = std::function<void(TCustomWSocket* sender, TSocksAuthState state)>;

// The text of a SOCKS error code (20000..20017); "Not a SOCKS error" otherwise.
std::wstring SocksErrorText(int code);

class TCustomSocksWSocket : public TCustomHttpTunnelWSocket {
public:
    const std::wstring& SocksServer() const { return socksServer_; }
    void SetSocksServer(const std::wstring& value);
    const std::wstring& SocksLevel() const { return socksLevel_; }
    void SetSocksLevel(const std::wstring& value);
    const std::wstring& SocksPort() const { return socksPort_; }
    void SetSocksPort(const std::wstring& value);
    std::wstring SocksUsercode, SocksPassword;
    TSocksAuthentication SocksAuthentication = TSocksAuthentication::socksNoAuthentication;
    // The address and port the SOCKS 5 server bound for the connection.
    const std::wstring& BoundAddr() const { return boundAddr_; }
    const std::wstring& BoundPort() const { return boundPort_; }

    TSocketErrorEvent OnSocksConnected;
    TSocksErrorEvent OnSocksError;
    TSocksAuthStateEvent OnSocksAuthState;

    void Connect() override;
    void Listen() override;
    int PendingCount() override;

protected:
    bool SocksInUse() const override { return !socksServer_.empty(); }
    virtual void TriggerSocksConnected(uint16_t errCode);
    virtual void TriggerSocksError(int error, const std::wstring& msg);
    void ConnectTarget(std::wstring& addr, std::wstring& port) const override;
    void ResetToDefaults() override;
    bool TriggerDataAvailable(uint16_t errCode) override;
    void SessionConnectedNotify(uint16_t errCode) override;
    void TriggerSessionClosed(uint16_t errCode) override;
    int RecvRaw(void* buffer, int len, int flags) override;

private:
    void SendBytes(const std::string& bytes);
    void SendAuthentication();
    void SendConnectRequest();
    void MethodReply();
    void AuthenticationReply();
    void Socks4Reply();
    void Socks5Reply();
    void SocksError(int code, const std::wstring& msg);
    void Established();

    std::wstring socksServer_, socksPort_, socksLevel_ = L"5";
    int socksState_ = 0;  // 0 idle or done, 1 method reply, 2 authentication reply, 3 connect reply
    std::string reply_;
    std::string leftover_;
    std::wstring boundAddr_, boundPort_;
};

}  // namespace kf
