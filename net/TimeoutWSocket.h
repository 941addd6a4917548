#pragma once
// The timeout layer of the socket: OnTimeout when a connect takes longer
// than ConnectTimeout or a connection stays idle longer than IdleTimeout.
// A thread timer samples every TimeoutSampling milliseconds on the socket's
// own thread; the socket stays open (closing it is the handler's choice).
#include "net/LineWSocket.h"
#include "net/ThreadTimer.h"

#include <functional>
#include <memory>

namespace kf {

enum class TTimeoutReason { trConnect, trIdle };
using TTimeoutEvent = std::function<void(TCustomWSocket* sender, TTimeoutReason reason)>;

class TCustomTimeoutWSocket : public TCustomSyncWSocket {
public:
    ~TCustomTimeoutWSocket() override;

    uint32_t ConnectTimeout = 0;  // milliseconds; 0: none
    uint32_t IdleTimeout = 0;     // milliseconds; 0: none
    uint32_t TimeoutSampling = 5000;
    bool KeepTimeoutThread = true;
    TTimeoutEvent OnTimeout;

    void Connect() override;
    void AttachToThread() override;
    void DetachFromThread() override;

protected:
    virtual void TriggerTimeout(TTimeoutReason reason);
    void AdoptedConnected() override;
    void SessionConnectedNotify(uint16_t errCode) override;
    void TriggerSessionClosed(uint16_t errCode) override;

private:
    void StartTimer();
    void StopTimer();
    void Tick();

    std::unique_ptr<TIcsThreadTimer> timer_;
    uint32_t connectStart_ = 0;
    bool timerWasOn_ = false;
};

// A thread timer owned by a socket layer, created disabled with its handler.
std::unique_ptr<TIcsThreadTimer> MakeLayerTimer(TIcsWndControl* owner, bool keepThread,
                                                std::function<void()> onTimer);

}  // namespace kf
