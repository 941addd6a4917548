#pragma once
// The HTTP proxy tunnel layer of the socket: with HttpTunnelServer set,
// Connect goes to that proxy and asks it with CONNECT for Addr and Port,
// authenticating with Basic, Digest or NTLM when the proxy asks (on the same
// connection when it keeps it, else on a new one); only then is the session
// reported connected to the layers above. Failures are codes 21000..21599
// (21000 + the proxy's status for a refusal).
#include "net/ChunkDecoder.h"
#include "net/DigestAuth.h"
#include "net/NtlmMsgs.h"
#include "net/WSocket.h"

#include <functional>
#include <string>

namespace kf {

enum class THttpTunnelAuthType { htatDetect, htatNone, htatBasic, htatDigest, htatNtlm };
enum THttpTunnelServerAuthType : unsigned { htsatBasic = 1, htsatNtlm = 2, htsatDigest = 4 };

using THttpTunnelErrorEvent =
    std::function<void(TCustomWSocket* sender, uint16_t errCode, unsigned serverAuthTypes, const std::wstring& msg)>;

// The text of a tunnel code (21000..21599); "Not a HTTP tunnel error" otherwise.
std::wstring HttpTunnelErrorText(int code);

class TCustomHttpTunnelWSocket : public TCustomWSocket {
public:
    const std::wstring& HttpTunnelServer() const { return tunnelServer_; }
    void SetHttpTunnelServer(const std::wstring& value);
    const std::wstring& HttpTunnelPort() const { return tunnelPort_; }
    void SetHttpTunnelPort(const std::wstring& value);
    std::wstring HttpTunnelUsercode, HttpTunnelPassword;
    THttpTunnelAuthType HttpTunnelAuthType = THttpTunnelAuthType::htatDetect;
    int HttpTunnelBufferSize = 1024;  // the longest answer line the proxy may send

    TSocketErrorEvent OnHttpTunnelConnected;
    THttpTunnelErrorEvent OnHttpTunnelError;

    void Connect() override;
    void Listen() override;
    int PendingCount() override;

protected:
    void WndProc(TIcsMessage& msg) override;
    void ConnectTarget(std::wstring& addr, std::wstring& port) const override;
    void ResetToDefaults() override;
    bool TriggerDataAvailable(uint16_t errCode) override;
    void SessionConnectedNotify(uint16_t errCode) override;
    void TriggerSessionClosed(uint16_t errCode) override;
    int RecvRaw(void* buffer, int len, int flags) override;
    bool Tunnelling() const { return !tunnelServer_.empty(); }
    // The layer above goes through a SOCKS server: no tunnel then.
    virtual bool SocksInUse() const { return false; }

private:
    enum class TAuth { None, Basic, Digest, Ntlm };
    void SendConnect(TAuth auth);
    std::string AuthorizationLine(TAuth auth);
    bool AnswerLine(const std::string& line);
    void EndOfAnswer();
    bool RetryAuthenticated();
    TAuth Strongest() const;
    void Fail(int code, const std::string& text);
    void Established();

    std::wstring tunnelServer_, tunnelPort_;
    int tunnelState_ = 0;  // 0 idle or established, 1 connecting, 3 CONNECT sent, 4 type 1 sent, 5 type 3 sent
    TAuth lastAuth_ = TAuth::None;
    TAuth reconnectAuth_ = TAuth::None;
    bool reconnectPending_ = false;
    int status_ = 0;
    bool keepAlive_ = true;
    int64_t bodyLeft_ = 0;
    bool chunkedAnswer_ = false;
    TChunkDecoder chunks_;
    size_t headerBytes_ = 0;
    int64_t pageBytes_ = 0;
    unsigned offered_ = 0;
    std::string lastResponse_;
    std::string answer_;
    bool inBody_ = false;
    std::string leftover_;
    std::wstring ntlmChallenge_;
    std::wstring reconnectAddr_, reconnectPort_;
    TAuthDigestResponseInfo digest_;
    bool digestValid_ = false;
};

}  // namespace kf
