#pragma once
// A timer measured by shared clock threads instead of window timers: one
// clock thread serves up to 1000 timers, wakes every 100 ms and posts a tick
// message to each due timer's owner window, where OnTimer runs on the
// owner's thread. At most one tick per timer is in flight; the next
// interval is measured from the end of the handler.
#include "net/HiddenWindowComponent.h"

namespace kf {

class TIcsClock;

class TIcsThreadTimer : public TIcsTimer {
public:
    explicit TIcsThreadTimer(TIcsWndControl* owner);
    ~TIcsThreadTimer() override;

    // Shared by every timer of the clock: keep its thread, asleep, when the
    // clock has no timers.
    void SetKeepThreadAlive(bool keep);
    void TimerMessage() override;

    // For the tests: the clock that serves the timer, and whether its
    // thread is alive.
    const TIcsClock* Clock() const { return clock_; }
    bool ClockThreadRunning() const;

protected:
    void UpdateTimer() override;

private:
    friend class TIcsClock;
    TIcsClock* clock_;
    bool msgQueued_ = false;
    uint32_t queuedTick_ = 0;
    uint32_t clockInterval_ = 0;
    HWND targetWindow_ = nullptr;
    bool windowGone_ = false;
};

}  // namespace kf
