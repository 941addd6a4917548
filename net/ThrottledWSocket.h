#pragma once
// The bandwidth layer of the socket: at most BandwidthLimit bytes a second
// are sent and received, counted per sampling period; when a period's quota
// is used up the socket's events are suspended until the next period.
#include "net/TimeoutWSocket.h"

namespace kf {

class TCustomThrottledWSocket : public TCustomTimeoutWSocket {
public:
    ~TCustomThrottledWSocket() override;

    uint32_t BandwidthLimit() const { return bandwidthLimit_; }  // bytes a second; 0: none
    void SetBandwidthLimit(uint32_t value);
    uint32_t BandwidthSampling() const { return bandwidthSampling_; }
    // Milliseconds, at least 500.
    void SetBandwidthSampling(uint32_t value);
    bool KeepBandwidthThread = true;

    int Receive(void* buffer, int bufferSize) override;
    void AttachToThread() override;
    void DetachFromThread() override;

protected:
    int RawSend(const void* data, int len) override;
    void AdoptedConnected() override;
    void SessionConnectedNotify(uint16_t errCode) override;
    void TriggerSessionClosed(uint16_t errCode) override;

private:
    void SetUpBandwidth();
    void StopBandwidth();
    void Tick();
    int LimitToQuota(int len) const;
    void Count(int transferred, const wchar_t* direction);
    void LogBandwidth(const wchar_t* what);

    uint32_t bandwidthLimit_ = 0;
    uint32_t bandwidthSampling_ = 1000;
    int64_t count_ = 0;
    int64_t max_ = 0;
    std::unique_ptr<TIcsThreadTimer> timer_;
    bool paused_ = false;
    bool on_ = false;
    bool timerWasOn_ = false;
};

// The published socket: every layer, no behaviour of its own.
class TWSocket : public TCustomThrottledWSocket {};

}  // namespace kf
