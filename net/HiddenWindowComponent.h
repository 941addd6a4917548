#pragma once
// The hidden-window base of the asynchronous components: each component
// takes a block of private message numbers on a hidden window of its
// thread (one window serves up to 100 numbers, so the components of a
// thread share a few windows), and WinSock notifications, posted requests
// and timers arrive there as messages. An exception raised while a message
// is handled never reaches the message loop: it ends in OnBgException.
#include "engine/core/EngineError.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>

namespace kf {

class EIcsException : public EEngineError {
public:
    using EEngineError::EEngineError;
};

class EIcsTimerException : public EEngineError {
public:
    using EEngineError::EEngineError;
};

struct TIcsMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

class TIcsWndHandler;
class TIcsWndControl;

using TIcsBgExceptionEvent = std::function<void(TIcsWndControl* sender, const std::exception& e, bool& canClose)>;

class TIcsWndControl {
public:
    TIcsWndControl() = default;
    virtual ~TIcsWndControl();
    TIcsWndControl(const TIcsWndControl&) = delete;
    TIcsWndControl& operator=(const TIcsWndControl&) = delete;

    // The hidden window; reading it creates the window on the calling thread.
    HWND WindowHandle();
    DWORD OwnerThread() const { return ownerThread_; }
    bool HasWindow() const { return window_ != nullptr; }

    bool MultiThreaded() const { return multiThreaded_; }
    // A component that owns others passes the value on to them.
    virtual void SetMultiThreaded(bool value) { multiThreaded_ = value; }
    bool Terminated() const { return terminated_; }
    void SetTerminated(bool value) { terminated_ = value; }

    TIcsBgExceptionEvent OnBgException;
    std::function<void(TIcsWndControl* sender)> OnPumpMessages;
    // Called before the component's own abort after a background exception.
    std::function<void()> OnAbortRequest;

    // Frees the component (allocated with new) once the posted message is
    // dispatched, so that it may do so from inside its own event handler.
    void Release();
    // A component used on another thread than the one that created it: the
    // owning thread detaches it, the using thread attaches it, and its
    // messages then arrive on the using thread.
    virtual void AttachToThread();
    virtual void DetachFromThread();

    void RunMessageLoop();
    // Handles one pending message of the thread; false when none was
    // pending. The quit message sets Terminated and is not dispatched.
    bool ProcessMessage();
    void ProcessMessages();
    // The pump of the waits: OnPumpMessages, else with MultiThreaded the
    // thread's own queue, else the engine's message handling.
    void PumpMessages();

    // Called by the hidden window for the component's own message numbers.
    void DispatchOwnMessage(TIcsMessage& msg);
    bool PostToSelf(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual void WndProc(TIcsMessage& msg);
    virtual void ProcessBgException(const std::exception& e);
    virtual void TriggerBgException(const std::exception& e, bool& canClose);
    virtual void HandleReleaseMessage();
    virtual int MessageNumberCount() const { return 1; }
    virtual void AcquireMessageNumbers();
    virtual void ReleaseMessageNumbers();
    virtual void AbortAfterException() {}

    void AcquireWindow();
    void ReleaseWindow();
    // Derived destructors call this first, while their message numbers can
    // still be given back through their own overrides.
    void ReleaseWindowOnce();
    UINT TakeMessageNumber();
    void GiveBackMessageNumber(UINT& msg);

private:
    bool windowReleased_ = false;
    HWND window_ = nullptr;
    DWORD ownerThread_ = 0;
    bool terminated_ = false;
    bool multiThreaded_ = false;
    TIcsWndHandler* hiddenWindow_ = nullptr;
    UINT releaseMsg_ = 0;
};

// A timer that runs on its owner's hidden window. Timers are known by a
// process-wide identity, never by address: a message that names a timer
// destroyed meanwhile finds no live timer and is ignored.
class TIcsTimer {
public:
    explicit TIcsTimer(TIcsWndControl* owner);
    virtual ~TIcsTimer();
    TIcsTimer(const TIcsTimer&) = delete;
    TIcsTimer& operator=(const TIcsTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t value);
    void SetOnTimer(std::function<void()> handler);
    uintptr_t TimerId() const { return timerId_; }
    TIcsWndControl* OwnerControl() const { return owner_; }

    // The timer of a timer message, or null when it no longer lives.
    static TIcsTimer* FindLive(uintptr_t id);
    virtual void TimerMessage();

protected:
    virtual void UpdateTimer();
    // Stops the timer before the derived part goes (derived destructors).
    void Unregister();
    bool HasHandler() const { return static_cast<bool>(onTimer_); }
    void CallHandler() { onTimer_(); }

    TIcsWndControl* owner_;
    bool enabled_ = true;
    uint32_t interval_ = 1000;
    uint32_t prevTick_ = 0;

private:
    void RequireWindow() const;

    uintptr_t timerId_;
    std::function<void()> onTimer_;
};

// The registered message of the thread timers: WParam and LParam carry the
// timer's identity.
UINT ThreadTimerMessage();

}  // namespace kf
