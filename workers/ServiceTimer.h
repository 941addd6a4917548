#pragma once
// A timer of the hidden service form: a Win32 timer on the message-only
// window that the main thread's service timers share, so its handler runs
// whenever the main thread handles messages (its own loop, a waiting step, a
// message box). It stands in for the GUI layer's timer component, which has
// the same three members.
#include <windows.h>

#include <functional>

namespace kf {

class TServiceTimer {
public:
    // Created disabled, on the main thread.
    explicit TServiceTimer(UINT interval, std::function<void()> onTimer = {});
    ~TServiceTimer();
    TServiceTimer(const TServiceTimer&) = delete;
    TServiceTimer& operator=(const TServiceTimer&) = delete;

    bool Enabled() const { return enabled_; }
    // Enabling a timer that is already enabled keeps its running interval;
    // one that was disabled and is enabled again starts a full interval.
    void SetEnabled(bool enabled);
    UINT Interval() const { return interval_; }
    // A running timer starts over with the new interval.
    void SetInterval(UINT interval);

    std::function<void()> OnTimer;
    // Runs OnTimer when enabled; called by the timers' window.
    void Tick();

private:
    void Update();

    HWND window_;
    UINT_PTR id_;
    UINT interval_;
    bool enabled_ = false;
};

}  // namespace kf
