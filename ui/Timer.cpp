#include "ui/Timer.h"

#include <map>
#include <utility>

#include "ui/Application.h"

namespace kf {

namespace {

// Running timers by their thread-timer id; GUI thread only.
std::map<UINT_PTR, TTimer*>& RunningTimers() {
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}

}  // namespace

const TClassInfo& TTimer::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TTimer::Enabled, &TTimer::SetEnabled>(L"Enabled", TypeBoolean, 1),
        Prop<&TTimer::Interval, &TTimer::SetInterval>(L"Interval", TypeCardinal, 1000),
        Prop<&TTimer::OnTimer>(L"OnTimer", TypeNotifyEvent),
    };
    static const TClassInfo info{L"TTimer", &TComponent::StaticClassInfo(), &Construct<TTimer>, props};
    return info;
}

TTimer::~TTimer() {
    enabled_ = false;
    Update();
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Update();
}

void TTimer::SetInterval(unsigned interval) {
    interval_ = interval;
    Update();
}

void TTimer::Loaded() {
    TComponent::Loaded();
    Update();
}

void TTimer::Update() {
    if (id_) {
        KillTimer(nullptr, id_);
        RunningTimers().erase(std::exchange(id_, 0));
    }
    if (!enabled_ || interval_ == 0 || !OnTimer || InState(csLoading)) return;
    id_ = SetTimer(nullptr, 0, interval_, &TimerProc);
    if (id_) RunningTimers()[id_] = this;
}

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = RunningTimers().find(id);
    if (it == RunningTimers().end()) return;
    try {
        it->second->OnTimer(it->second);
    } catch (...) {
        Application().HandleException();
    }
}

}  // namespace kf
