#include "workers/ServiceTimer.h"

#include <utility>

#include "engine/EngineError.h"

namespace kf {

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr wchar_t kClassName[] = L"TKfServiceTimer";

}  // namespace

TServiceTimer::TServiceTimer(UINT interval, std::function<void()> onTimer)
    : OnTimer(std::move(onTimer)), interval_(interval) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                              nullptr);
    if (!window_) throw EEngineError(L"Unable to create a timer window");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TServiceTimer::~TServiceTimer() { DestroyWindow(window_); }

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
    KillTimer(window_, kTimerId);
    if (enabled_ && interval_ > 0) SetTimer(window_, kTimerId, interval_, nullptr);
}

LRESULT CALLBACK TServiceTimer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER) return DefWindowProcW(window, message, wParam, lParam);
    auto* timer = reinterpret_cast<TServiceTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // A tick can still be queued after the handler disabled the timer.
    if (!timer || !timer->enabled_ || !timer->OnTimer) return 0;
    try {
        timer->OnTimer();
    } catch (...) {
        // No error crosses the window procedure; the handler's state decides
        // whether it runs again.
    }
    return 0;
}

}  // namespace kf
