#include "controls/DeviceChangeHandler.h"

#include <vector>

#include "controls/ShellItemIds.h"
#include "ui/Application.h"
#include "ui/TrayIcon.h"

namespace kf {

namespace {

// The broadcast waits for every top-level window's answer: the work is
// done later, from the message loop.
constexpr UINT DeviceChangedMessage = WM_USER + 100;

}  // namespace

TPTDeviceChangeHandler& TPTDeviceChangeHandler::Instance() {
    static TPTDeviceChangeHandler handler;
    return handler;
}

TPTDeviceChangeHandler::TPTDeviceChangeHandler()
    : window_(CreateNoticeWindow(L"KestrelforgeDeviceChanges", this, &WindowProc)) {}

int TPTDeviceChangeHandler::Subscribe(TSubscriber subscriber) {
    subscribers_[nextKey_] = std::move(subscriber);
    return nextKey_++;
}

void TPTDeviceChangeHandler::Unsubscribe(int key) { subscribers_.erase(key); }

LRESULT CALLBACK TPTDeviceChangeHandler::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* handler = reinterpret_cast<TPTDeviceChangeHandler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_DEVICECHANGE) PostMessageW(window, DeviceChangedMessage, wParam, lParam);
    if (message == DeviceChangedMessage && handler) {
        handler->Notify(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A subscriber may go while others are told: each is looked up again.
void TPTDeviceChangeHandler::Notify(WPARAM event, LPARAM data) {
    std::vector<int> keys;
    for (const auto& [key, subscriber] : subscribers_) keys.push_back(key);
    for (int key : keys) {
        auto found = subscribers_.find(key);
        if (found == subscribers_.end()) continue;
        try {
            TSubscriber subscriber = found->second;
            subscriber(event, data);
        } catch (...) {
            Application().HandleException();
        }
    }
}

void ValidateDrivesFolder() {
    TIdList drives = GetSpecialFolderIdList(nullptr, 17);
    ComPtr<IShellFolder> folder;
    if (!drives || FAILED(BindToFolder(drives.get(), folder))) return;
    SFGAOF attributes = SFGAO_VALIDATE;
    folder->GetAttributesOf(0, nullptr, &attributes);
}

}  // namespace kf
