#include "workers/ServiceTimer.h"

#include <unordered_map>
#include <utility>

#include "engine/core/EngineError.h"

namespace kf {

namespace {

constexpr wchar_t kClassName[] = L"TKfServiceTimer";

// The timers of one thread tick on one message-only window, each under its
// own id: a window for every timer made the dialog runtime's start create
// some twenty windows before the first page. Ids are never reused, so a tick
// still queued for a timer that is gone finds nothing. A thread's home lives
// as long as the thread (timers in static objects end after its thread-local
// objects would); the system destroys the window with the thread.
struct TTimerHome {
    HWND Window = nullptr;
    std::unordered_map<UINT_PTR, TServiceTimer*> Timers;
    UINT_PTR LastId = 0;
};

TTimerHome& Home() {
    thread_local TTimerHome* home = new TTimerHome;
    return *home;
}

LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER) return DefWindowProcW(window, message, wParam, lParam);
    auto found = Home().Timers.find(static_cast<UINT_PTR>(wParam));
    if (found != Home().Timers.end()) found->second->Tick();
    return 0;
}

HWND TimerWindow() {
    TTimerHome& home = Home();
    if (home.Window) return home.Window;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TimerWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    home.Window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                                  nullptr);
    if (!home.Window) throw EEngineError(L"Unable to create a timer window");
    return home.Window;
}

}  // namespace

TServiceTimer::TServiceTimer(UINT interval, std::function<void()> onTimer)
    : OnTimer(std::move(onTimer)), window_(TimerWindow()), id_(++Home().LastId), interval_(interval) {
    Home().Timers[id_] = this;
}

TServiceTimer::~TServiceTimer() {
    KillTimer(window_, id_);
    Home().Timers.erase(id_);
}

void TServiceTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Update();
}

void TServiceTimer::SetInterval(UINT interval) {
    if (interval == interval_) return;
    interval_ = interval;
    Update();
}

void TServiceTimer::Update() {
    KillTimer(window_, id_);
    if (enabled_ && interval_ > 0) SetTimer(window_, id_, interval_, nullptr);
}

void TServiceTimer::Tick() {
    // A tick can still be queued after the handler disabled the timer.
    if (!enabled_ || !OnTimer) return;
    try {
        OnTimer();
    } catch (...) {
        // No error crosses the window procedure; the handler's state decides
        // whether it runs again.
    }
}

}  // namespace kf
