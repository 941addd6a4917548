#include "net/HiddenWindowComponent.h"

#include "engine/platform/MessagePump.h"
#include "engine/platform/SystemError.h"
#include "net/NetHelpers.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace kf {

namespace {

constexpr int kMessagesPerWindow = 100;
constexpr UINT kFirstMessage = WM_USER + 1;
constexpr wchar_t kClassName[] = L"IcsWndControlWindowClass";

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Registration of the window class, kept while any hidden window lives.
struct WindowClass {
    std::mutex lock;
    int windows = 0;
};

WindowClass& Class() {
    static WindowClass windowClass;
    return windowClass;
}

}  // namespace

// One hidden window and the owners of its message numbers.
class TIcsWndHandler {
public:
    explicit TIcsWndHandler(DWORD thread) : thread_(thread) {}
    ~TIcsWndHandler() { DestroyHiddenWindow(); }

    DWORD Thread() const { return thread_; }
    HWND Window() const { return window_; }
    int FreeSlots() const { return kMessagesPerWindow - used_; }
    int UsedSlots() const { return used_; }

    void CreateHiddenWindow();
    void DestroyHiddenWindow();
    UINT TakeMessageNumber(TIcsWndControl* component);
    void GiveBackMessageNumber(UINT& msg);
    void WndProc(TIcsMessage& msg);

private:
    DWORD thread_;
    HWND window_ = nullptr;
    std::array<TIcsWndControl*, kMessagesPerWindow> slots_{};
    int used_ = 0;
};

namespace {

// The hidden windows of every thread, first come first used.
struct HandlerPool {
    std::mutex lock;
    std::vector<std::unique_ptr<TIcsWndHandler>> handlers;

    TIcsWndHandler* WindowForThread(int numberOfMsg, DWORD thread) {
        for (auto& handler : handlers)
            if (handler->Thread() == thread && handler->FreeSlots() >= numberOfMsg) return handler.get();
        handlers.push_back(std::make_unique<TIcsWndHandler>(thread));
        return handlers.back().get();
    }

    void DropWindow(TIcsWndHandler* handler) {
        std::erase_if(handlers, [handler](const auto& entry) { return entry.get() == handler; });
    }
};

HandlerPool& Pool() {
    static HandlerPool pool;
    return pool;
}

// Timers that live, by identity.
struct TimerTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, TIcsTimer*> timers;
    std::atomic<uintptr_t> nextId{1};
};

TimerTable& Timers() {
    static TimerTable table;
    return table;
}

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* handler = reinterpret_cast<TIcsWndHandler*>(GetWindowLongPtrW(window, 0));
    if (!handler) return DefWindowProcW(window, msg, wParam, lParam);
    TIcsMessage record{msg, wParam, lParam, 0};
    handler->WndProc(record);
    return record.Result;
}

}  // namespace

void TIcsWndHandler::CreateHiddenWindow() {
    if (window_) return;
    HINSTANCE module = GetModuleHandleW(nullptr);
    {
        std::lock_guard guard(Class().lock);
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof(existing);
        if (!GetClassInfoExW(module, kClassName, &existing)) {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = HiddenWindowProc;
            windowClass.cbWndExtra = sizeof(LONG_PTR);
            windowClass.hInstance = module;
            windowClass.lpszClassName = kClassName;
            if (!RegisterClassExW(&windowClass))
                throw EIcsException(L"Unable to register TIcsWndControl hidden window class. Error #" +
                                    std::to_wstring(GetLastError()) + L".");
        }
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  module, nullptr);
        if (!window_)
            throw EIcsException(L"Unable to create TIcsWndControl hidden window.  Error #" +
                                std::to_wstring(GetLastError()) + L".");
        ++Class().windows;
    }
    SetWindowLongPtrW(window_, 0, reinterpret_cast<LONG_PTR>(this));
}

void TIcsWndHandler::DestroyHiddenWindow() {
    if (!window_) return;
    slots_.fill(nullptr);
    SetWindowLongPtrW(window_, 0, 0);
    // A window can only be destroyed by its own thread; from another thread
    // it is asked to close itself (it has no handler any more).
    if (GetWindowThreadProcessId(window_, nullptr) == GetCurrentThreadId())
        DestroyWindow(window_);
    else
        PostMessageW(window_, WM_CLOSE, 0, 0);
    window_ = nullptr;
    std::lock_guard guard(Class().lock);
    if (--Class().windows == 0) UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}

UINT TIcsWndHandler::TakeMessageNumber(TIcsWndControl* component) {
    if (used_ >= kMessagesPerWindow) throw EIcsException(L"No more free message");
    for (int i = 0; i < kMessagesPerWindow; ++i) {
        if (slots_[i]) continue;
        slots_[i] = component;
        ++used_;
        return kFirstMessage + i;
    }
    throw EIcsException(L"No more free message");
}

void TIcsWndHandler::GiveBackMessageNumber(UINT& msg) {
    if (msg == 0) return;
    if (msg < kFirstMessage || msg >= kFirstMessage + kMessagesPerWindow)
        throw EIcsException(L"Msg value out of bound");
    TIcsWndControl*& slot = slots_[msg - kFirstMessage];
    if (!slot) throw EIcsException(L"Msg not registered");
    slot = nullptr;
    --used_;
    // A message of this number still queued must never reach the number's
    // next owner.
    MSG pending;
    while (window_ && PeekMessageW(&pending, window_, msg, msg, PM_REMOVE)) {
    }
    msg = 0;
    if (used_ == 0) DestroyHiddenWindow();
}

void TIcsWndHandler::WndProc(TIcsMessage& msg) {
    if (msg.Msg >= kFirstMessage && msg.Msg < kFirstMessage + kMessagesPerWindow) {
        if (TIcsWndControl* owner = slots_[msg.Msg - kFirstMessage]) {
            owner->DispatchOwnMessage(msg);
            return;
        }
    }
    TIcsTimer* timer = nullptr;
    if (msg.Msg == WM_TIMER)
        timer = TIcsTimer::FindLive(msg.WParam);
    else if (msg.Msg == ThreadTimerMessage())
        timer = TIcsTimer::FindLive(static_cast<uintptr_t>(msg.LParam));
    else {
        msg.Result = DefWindowProcW(window_, msg.Msg, msg.WParam, msg.LParam);
        return;
    }
    if (!timer) return;
    try {
        timer->TimerMessage();
    } catch (...) {
        // A timer handler's error has no component to report it to.
    }
}

// --- TIcsWndControl ---

TIcsWndControl::~TIcsWndControl() { ReleaseWindowOnce(); }

HWND TIcsWndControl::WindowHandle() {
    AcquireWindow();
    return window_;
}

void TIcsWndControl::AcquireWindow() {
    if (window_) return;
    ownerThread_ = GetCurrentThreadId();
    std::lock_guard guard(Pool().lock);
    if (!hiddenWindow_) hiddenWindow_ = Pool().WindowForThread(MessageNumberCount(), ownerThread_);
    hiddenWindow_->CreateHiddenWindow();
    window_ = hiddenWindow_->Window();
    AcquireMessageNumbers();
}

void TIcsWndControl::ReleaseWindow() {
    if (!window_) return;
    std::lock_guard guard(Pool().lock);
    ReleaseMessageNumbers();
    if (hiddenWindow_->UsedSlots() <= 0) Pool().DropWindow(hiddenWindow_);
    window_ = nullptr;
    hiddenWindow_ = nullptr;
    ownerThread_ = 0;
}

void TIcsWndControl::ReleaseWindowOnce() {
    if (windowReleased_) return;
    ReleaseWindow();
    windowReleased_ = true;
}

UINT TIcsWndControl::TakeMessageNumber() { return hiddenWindow_->TakeMessageNumber(this); }

void TIcsWndControl::GiveBackMessageNumber(UINT& msg) {
    if (hiddenWindow_) hiddenWindow_->GiveBackMessageNumber(msg);
}

void TIcsWndControl::AcquireMessageNumbers() { releaseMsg_ = TakeMessageNumber(); }

void TIcsWndControl::ReleaseMessageNumbers() { GiveBackMessageNumber(releaseMsg_); }

void TIcsWndControl::Release() { PostToSelf(releaseMsg_); }

void TIcsWndControl::AttachToThread() {
    if (window_) throw EIcsException(L"Cannot attach when not detached");
    AcquireWindow();
}

void TIcsWndControl::DetachFromThread() {
    if (GetCurrentThreadId() != ownerThread_) throw EIcsException(L"Cannot detach from another thread");
    ReleaseWindow();
}

bool TIcsWndControl::PostToSelf(UINT msg, WPARAM wParam, LPARAM lParam) {
    return window_ && PostMessageW(window_, msg, wParam, lParam);
}

void TIcsWndControl::DispatchOwnMessage(TIcsMessage& msg) {
    try {
        WndProc(msg);
    } catch (const std::exception& e) {
        ProcessBgException(e);
    } catch (...) {
        // Nothing may unwind through the system's message dispatch.
        ProcessBgException(EIcsException(L"Unknown exception"));
    }
}

void TIcsWndControl::WndProc(TIcsMessage& msg) {
    if (msg.Msg == releaseMsg_)
        HandleReleaseMessage();
    else
        msg.Result = DefWindowProcW(window_, msg.Msg, msg.WParam, msg.LParam);
}

void TIcsWndControl::HandleReleaseMessage() { delete this; }

void TIcsWndControl::ProcessBgException(const std::exception& e) {
    bool canClose = true;
    if (OnBgException) {
        try {
            TriggerBgException(e, canClose);
        } catch (...) {
            // The handler's own failure changes nothing.
        }
    }
    if (!canClose) return;
    try {
        if (OnAbortRequest) OnAbortRequest();
    } catch (...) {
    }
    try {
        AbortAfterException();
    } catch (...) {
    }
}

void TIcsWndControl::TriggerBgException(const std::exception& e, bool& canClose) {
    if (OnBgException) OnBgException(this, e, canClose);
}

void TIcsWndControl::RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    terminated_ = true;
}

bool TIcsWndControl::ProcessMessage() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    if (message.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

void TIcsWndControl::ProcessMessages() {
    while (ProcessMessage()) {
    }
}

void TIcsWndControl::PumpMessages() {
    if (OnPumpMessages)
        OnPumpMessages(this);
    else if (multiThreaded_)
        ProcessMessages();
    else
        ProcessPendingMessages();
}

// --- TIcsTimer ---

TIcsTimer::TIcsTimer(TIcsWndControl* owner) : owner_(owner), timerId_(Timers().nextId++) {
    if (!owner) throw EIcsTimerException(L"Owner not assigned");
    std::lock_guard guard(Timers().lock);
    Timers().timers[timerId_] = this;
}

TIcsTimer::~TIcsTimer() { Unregister(); }

void TIcsTimer::Unregister() {
    {
        std::lock_guard guard(Timers().lock);
        if (Timers().timers.erase(timerId_) == 0) return;
    }
    if (owner_->OwnerThread() != 0 && enabled_) {
        enabled_ = false;
        try {
            UpdateTimer();
        } catch (...) {
            // Going away: a timer that cannot be stopped finds no live timer.
        }
    }
}

TIcsTimer* TIcsTimer::FindLive(uintptr_t id) {
    std::lock_guard guard(Timers().lock);
    auto found = Timers().timers.find(id);
    return found == Timers().timers.end() ? nullptr : found->second;
}

void TIcsTimer::RequireWindow() const {
    if (owner_->OwnerThread() == 0) throw EIcsTimerException(L"No window available");
}

void TIcsTimer::SetEnabled(bool value) {
    if (value == enabled_) return;
    RequireWindow();
    enabled_ = value;
    UpdateTimer();
}

void TIcsTimer::SetInterval(uint32_t value) {
    if (value == interval_) return;
    RequireWindow();
    interval_ = value;
    UpdateTimer();
}

void TIcsTimer::SetOnTimer(std::function<void()> handler) {
    RequireWindow();
    onTimer_ = std::move(handler);
    UpdateTimer();
}

void TIcsTimer::UpdateTimer() {
    HWND window = owner_->WindowHandle();
    KillTimer(window, timerId_);
    if (interval_ == 0 || !enabled_ || !onTimer_) return;
    if (!SetTimer(window, timerId_, interval_, nullptr)) {
        enabled_ = false;
        throw EIcsTimerException(L"No more timers");
    }
    prevTick_ = TickNow();
}

void TIcsTimer::TimerMessage() {
    uint32_t now = TickNow();
    bool due = ElapsedTicks(prevTick_, now) >= interval_;
    prevTick_ = now;
    if (onTimer_ && due) onTimer_();
}

UINT ThreadTimerMessage() {
    static const UINT message = [] {
        UINT number = RegisterWindowMessageW(L"TALLWICK_ICS_THREAD_TIMER");
        if (!number) throw EIcsTimerException(SystemErrorText(GetLastError()));
        return number;
    }();
    return message;
}

}  // namespace kf
