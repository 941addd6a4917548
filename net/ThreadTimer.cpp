#include "net/ThreadTimer.h"

#include "net/NetHelpers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kf {

namespace {

constexpr int kMaxTimersPerClock = 1000;
constexpr uint32_t kMinTimerRes = 100;
constexpr uint32_t kIdle = INFINITE;

}  // namespace

class TIcsClock {
public:
    ~TIcsClock() { StopThread(); }

    void AddTimer(TIcsThreadTimer* timer);
    void RemoveTimer(TIcsThreadTimer* timer);
    void MessageHandled(TIcsThreadTimer* timer);
    void SetKeepThread(bool keep) {
        std::lock_guard guard(lock_);
        keepThread_ = keep;
    }
    bool KeepsThread() const {
        std::lock_guard guard(lock_);
        return keepThread_;
    }
    bool ThreadRunning() const {
        std::lock_guard guard(lock_);
        return thread_.joinable();
    }

private:
    void SetIntervalLocked(uint32_t ms) {
        interval_ = std::max(ms, kMinTimerRes);
        wake_ = true;
        signal_.notify_all();
    }
    void StopThread();
    void Run();
    void PostDueTicksLocked();

    mutable std::mutex lock_;
    std::condition_variable signal_;
    std::vector<TIcsThreadTimer*> timers_;
    std::thread thread_;
    uint32_t interval_ = kIdle;
    bool wake_ = false;
    bool terminated_ = false;
    bool keepThread_ = false;
};

namespace {

struct ClockPool {
    std::mutex lock;
    std::vector<std::pair<std::unique_ptr<TIcsClock>, int>> clocks;

    TIcsClock* GetClock() {
        std::lock_guard guard(lock);
        for (auto& [clock, count] : clocks)
            if (count < kMaxTimersPerClock) {
                ++count;
                return clock.get();
            }
        clocks.emplace_back(std::make_unique<TIcsClock>(), 1);
        return clocks.back().first.get();
    }

    void ReleaseClock(TIcsClock* clock) {
        bool keepsThread = clock->KeepsThread();
        std::unique_ptr<TIcsClock> freed;
        {
            std::lock_guard guard(lock);
            auto entry = std::find_if(clocks.begin(), clocks.end(),
                                      [clock](const auto& e) { return e.first.get() == clock; });
            if (entry == clocks.end()) return;
            // A clock that keeps its thread stays with its last count of 1.
            if (!(keepsThread && entry->second == 1)) --entry->second;
            if (entry->second > 0) return;
            freed = std::move(entry->first);
            clocks.erase(entry);
        }
    }
};

ClockPool& ClockPools() {
    static ClockPool pool;
    return pool;
}

}  // namespace

void TIcsClock::AddTimer(TIcsThreadTimer* timer) {
    HWND target = timer->owner_->WindowHandle();
    std::unique_lock guard(lock_);
    if (std::find(timers_.begin(), timers_.end(), timer) != timers_.end())
        throw EIcsTimerException(L"Timer already exists");
    if (!thread_.joinable()) {
        terminated_ = false;
        interval_ = kIdle;
        thread_ = std::thread([this] { Run(); });
    }
    timer->queuedTick_ = TickNow();
    timer->msgQueued_ = false;
    timer->clockInterval_ = timer->Interval();
    timer->targetWindow_ = target;
    timer->windowGone_ = false;
    timers_.push_back(timer);
    if (interval_ == kIdle) SetIntervalLocked(kMinTimerRes);
}

void TIcsClock::RemoveTimer(TIcsThreadTimer* timer) {
    {
        std::lock_guard guard(lock_);
        std::erase(timers_, timer);
        if (!timers_.empty()) return;
        if (keepThread_ && thread_.joinable()) {
            interval_ = kIdle;  // sleeps until the next timer comes
            wake_ = true;
            signal_.notify_all();
            return;
        }
    }
    StopThread();
}

void TIcsClock::StopThread() {
    std::thread ending;
    {
        std::lock_guard guard(lock_);
        terminated_ = true;
        signal_.notify_all();
        ending = std::move(thread_);
    }
    if (ending.joinable()) ending.join();
}

void TIcsClock::MessageHandled(TIcsThreadTimer* timer) {
    std::lock_guard guard(lock_);
    timer->msgQueued_ = false;
    timer->queuedTick_ = TickNow();
}

void TIcsClock::Run() {
    std::unique_lock guard(lock_);
    while (!terminated_) {
        bool signalled;
        auto woken = [this] { return terminated_ || wake_; };
        if (interval_ == kIdle) {
            signal_.wait(guard, woken);
            signalled = true;
        } else {
            signalled = signal_.wait_for(guard, std::chrono::milliseconds(interval_), woken);
        }
        if (signalled) {
            wake_ = false;
            continue;
        }
        PostDueTicksLocked();
    }
    timers_.clear();
}

void TIcsClock::PostDueTicksLocked() {
    uint32_t now = TickNow();
    for (TIcsThreadTimer* timer : timers_) {
        if (terminated_) return;
        if (timer->windowGone_) continue;
        if (timer->msgQueued_) {
            timer->queuedTick_ = now;  // the interval restarts once the tick is handled
            continue;
        }
        if (ElapsedTicks(timer->queuedTick_, now) < timer->clockInterval_) continue;
        uintptr_t id = timer->TimerId();
        if (PostMessageW(timer->targetWindow_, ThreadTimerMessage(), id, static_cast<LPARAM>(id))) {
            timer->queuedTick_ = now;
            timer->msgQueued_ = true;
        } else if (GetLastError() == ERROR_INVALID_WINDOW_HANDLE) {
            timer->windowGone_ = true;  // silent from now on
        }
    }
}

// --- TIcsThreadTimer ---

TIcsThreadTimer::TIcsThreadTimer(TIcsWndControl* owner) : TIcsTimer(owner), clock_(ClockPools().GetClock()) {}

TIcsThreadTimer::~TIcsThreadTimer() {
    Unregister();
    clock_->RemoveTimer(this);
    ClockPools().ReleaseClock(clock_);
}

void TIcsThreadTimer::SetKeepThreadAlive(bool keep) { clock_->SetKeepThread(keep); }

bool TIcsThreadTimer::ClockThreadRunning() const { return clock_->ThreadRunning(); }

void TIcsThreadTimer::UpdateTimer() {
    clock_->RemoveTimer(this);
    if (!enabled_ || interval_ == 0 || !HasHandler()) return;
    try {
        clock_->AddTimer(this);
    } catch (...) {
        enabled_ = false;
        throw;
    }
}

void TIcsThreadTimer::TimerMessage() {
    uintptr_t id = TimerId();
    if (enabled_ && HasHandler()) CallHandler();
    // The handler may have freed the timer.
    if (FindLive(id) == this) clock_->MessageHandled(this);
}

}  // namespace kf
