#include "net/ThrottledWSocket.h"

#include "net/NetLogger.h"

#include <algorithm>

namespace kf {

TCustomThrottledWSocket::~TCustomThrottledWSocket() { timer_.reset(); }

void TCustomThrottledWSocket::SetBandwidthLimit(uint32_t value) {
    if (value == bandwidthLimit_) return;
    bandwidthLimit_ = value;
    if (timer_) SetUpBandwidth();
}

void TCustomThrottledWSocket::SetBandwidthSampling(uint32_t value) {
    value = std::max<uint32_t>(value, 500);
    if (value == bandwidthSampling_) return;
    bandwidthSampling_ = value;
    if (timer_) SetUpBandwidth();
}

void TCustomThrottledWSocket::LogBandwidth(const wchar_t* what) {
    if (LogEnabled(TLogOption::loWsockInfo))
        WriteLog(TLogOption::loWsockInfo, LogPrefix() + what + std::to_wstring(SocketHandle()));
}

void TCustomThrottledWSocket::SetUpBandwidth() {
    count_ = 0;
    if (bandwidthLimit_ > 0) {
        if (!timer_) timer_ = MakeLayerTimer(this, KeepBandwidthThread, [this] { Tick(); });
        timer_->SetInterval(bandwidthSampling_);
        timer_->SetEnabled(true);
        max_ = std::min<int64_t>(int64_t{bandwidthLimit_} * bandwidthSampling_ / 1000, INT32_MAX);
        paused_ = false;
        // One receive per data message, so that each is counted.
        ComponentOptions |= wsoNoReceiveLoop;
        on_ = true;
        LogBandwidth(L"Bandwidth ON ");
    } else if (timer_) {
        timer_->SetEnabled(false);
        if (on_) {
            on_ = false;
            LogBandwidth(L"Bandwidth OFF ");
        }
    }
}

void TCustomThrottledWSocket::StopBandwidth() {
    if (timer_) timer_->SetEnabled(false);
    on_ = false;
}

// The period's last transfer may pass the quota by one byte, which is what
// pauses the socket.
int TCustomThrottledWSocket::LimitToQuota(int len) const {
    if (len > 0 && count_ < max_ && count_ + len > max_) return static_cast<int>(max_ - count_ + 1);
    return len;
}

void TCustomThrottledWSocket::Count(int transferred, const wchar_t* direction) {
    count_ += transferred;
    if (count_ > max_ && !paused_) {
        paused_ = true;
        SuspendEvents();
        LogBandwidth(direction);
    }
}

int TCustomThrottledWSocket::RawSend(const void* data, int len) {
    if (!on_) return TCustomTimeoutWSocket::RawSend(data, len);
    int result = TCustomTimeoutWSocket::RawSend(data, LimitToQuota(len));
    if (result > 0) Count(result, L"Bandwidth Paused on send ");
    return result;
}

int TCustomThrottledWSocket::Receive(void* buffer, int bufferSize) {
    if (!on_ || !(ComponentOptions & wsoNoReceiveLoop)) return TCustomTimeoutWSocket::Receive(buffer, bufferSize);
    int result = TCustomTimeoutWSocket::Receive(buffer, LimitToQuota(bufferSize));
    if (result > 0) Count(result, L"Bandwidth Paused on receive ");
    return result;
}

void TCustomThrottledWSocket::Tick() {
    if (!paused_) {
        count_ = 0;
        return;
    }
    paused_ = false;
    // What passed the quota is carried over, at most one quota.
    count_ = std::min(count_ - max_, max_);
    if (SocketHandle() != INVALID_SOCKET) {
        LogBandwidth(L"Bandwidth Resume ");
        ResumeEvents();
    }
}

void TCustomThrottledWSocket::SessionConnectedNotify(uint16_t errCode) {
    if (errCode == 0) SetUpBandwidth();
    TCustomTimeoutWSocket::SessionConnectedNotify(errCode);
    if (errCode != 0) StopBandwidth();
}

void TCustomThrottledWSocket::TriggerSessionClosed(uint16_t errCode) {
    StopBandwidth();
    TCustomTimeoutWSocket::TriggerSessionClosed(errCode);
}

void TCustomThrottledWSocket::AdoptedConnected() {
    TCustomTimeoutWSocket::AdoptedConnected();
    SetUpBandwidth();
}

void TCustomThrottledWSocket::DetachFromThread() {
    if (GetCurrentThreadId() == OwnerThread() && timer_) {
        timerWasOn_ = timer_->Enabled();
        timer_->SetEnabled(false);
    }
    TCustomTimeoutWSocket::DetachFromThread();
}

void TCustomThrottledWSocket::AttachToThread() {
    TCustomTimeoutWSocket::AttachToThread();
    if (timer_ && timerWasOn_) timer_->SetEnabled(true);
}

}  // namespace kf
