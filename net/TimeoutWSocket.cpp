#include "net/TimeoutWSocket.h"

#include "net/NetHelpers.h"

namespace kf {

std::unique_ptr<TIcsThreadTimer> MakeLayerTimer(TIcsWndControl* owner, bool keepThread,
                                                std::function<void()> onTimer) {
    auto timer = std::make_unique<TIcsThreadTimer>(owner);
    timer->SetEnabled(false);
    timer->SetKeepThreadAlive(keepThread);
    timer->SetOnTimer(std::move(onTimer));
    return timer;
}

TCustomTimeoutWSocket::~TCustomTimeoutWSocket() { timer_.reset(); }

void TCustomTimeoutWSocket::StartTimer() {
    if (!timer_) timer_ = MakeLayerTimer(this, KeepTimeoutThread, [this] { Tick(); });
    // The idle time starts over; a new counter knows no activity yet, and
    // its zero ticks would make a connection still being made look idle
    // since the machine started.
    if (!Activity()) CreateActivity();
    Activity()->SentTick = TickNow();
    timer_->SetInterval(TimeoutSampling);
    timer_->SetEnabled(true);
}

void TCustomTimeoutWSocket::StopTimer() {
    if (timer_) timer_->SetEnabled(false);
}

void TCustomTimeoutWSocket::Tick() {
    uint32_t now = TickNow();
    if (ConnectTimeout > 0 && State() != TSocketState::wsConnected) {
        if (ElapsedTicks(connectStart_, now) > ConnectTimeout) {
            StopTimer();
            TriggerTimeout(TTimeoutReason::trConnect);
        }
    } else if (IdleTimeout > 0) {
        if (ElapsedTicks(Activity()->LatestActivityTick(), now) > IdleTimeout) {
            StopTimer();
            TriggerTimeout(TTimeoutReason::trIdle);
        }
    } else {
        StopTimer();
    }
}

void TCustomTimeoutWSocket::TriggerTimeout(TTimeoutReason reason) {
    if (OnTimeout) OnTimeout(this, reason);
}

void TCustomTimeoutWSocket::Connect() {
    if (ConnectTimeout > 0) {
        StartTimer();
        connectStart_ = TickNow();
    } else if (IdleTimeout > 0) {
        StartTimer();
    }
    try {
        TCustomSyncWSocket::Connect();
    } catch (...) {
        StopTimer();
        throw;
    }
    // A connect that failed at once has nothing left to time.
    if (State() == TSocketState::wsClosed) StopTimer();
}

void TCustomTimeoutWSocket::SessionConnectedNotify(uint16_t errCode) {
    if (errCode != 0 || IdleTimeout == 0)
        StopTimer();
    else
        StartTimer();
    TCustomSyncWSocket::SessionConnectedNotify(errCode);
}

void TCustomTimeoutWSocket::AdoptedConnected() {
    if (IdleTimeout > 0)
        StartTimer();
    else
        StopTimer();
    TCustomSyncWSocket::AdoptedConnected();
}

void TCustomTimeoutWSocket::TriggerSessionClosed(uint16_t errCode) {
    StopTimer();
    TCustomSyncWSocket::TriggerSessionClosed(errCode);
}

void TCustomTimeoutWSocket::DetachFromThread() {
    if (GetCurrentThreadId() == OwnerThread() && timer_) {
        timerWasOn_ = timer_->Enabled();
        timer_->SetEnabled(false);
    }
    TCustomSyncWSocket::DetachFromThread();
}

void TCustomTimeoutWSocket::AttachToThread() {
    TCustomSyncWSocket::AttachToThread();
    if (timer_ && timerWasOn_) timer_->SetEnabled(true);
}

}  // namespace kf
