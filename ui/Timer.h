#pragma once
// Timers: OnTimer every Interval milliseconds while Enabled, delivered by
// the GUI thread's message loop.
#include <windows.h>

#include "ui/Component.h"

namespace kf {

class TTimer : public TComponent {
    KF_CLASS_INFO
public:
    explicit TTimer(TComponent* owner) : TComponent(owner) {}
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned interval);
    void Loaded() override;
    TNotifyEvent OnTimer;

private:
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);
    void Update();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    UINT_PTR id_ = 0;
};

}  // namespace kf
