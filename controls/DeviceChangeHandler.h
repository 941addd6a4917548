#pragma once
// One hidden top-level window that hears the system's device broadcasts
// (WM_DEVICECHANGE: a drive arrived or went) for every shell control that
// subscribes. Subscribers are called from the message loop, after the
// broadcast has been answered, in the order they subscribed.
#include <windows.h>

#include <functional>
#include <map>

namespace kf {

class TPTDeviceChangeHandler {
public:
    using TSubscriber = std::function<void(WPARAM event, LPARAM data)>;
    // The shared handler, made with its window on first use.
    static TPTDeviceChangeHandler& Instance();
    // Answers a key for Unsubscribe.
    int Subscribe(TSubscriber subscriber);
    void Unsubscribe(int key);
    HWND Window() const { return window_; }

private:
    TPTDeviceChangeHandler();
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Notify(WPARAM event, LPARAM data);

    HWND window_;
    std::map<int, TSubscriber> subscribers_;
    int nextKey_ = 0;
};

// Tells My Computer to read its drives again.
void ValidateDrivesFolder();

}  // namespace kf
