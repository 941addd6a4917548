#include "engine/platform/MessagePump.h"

#include <windows.h>

namespace kf {

bool ProcessOneMessage() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

void ProcessPendingMessages() {
    while (ProcessOneMessage()) {
    }
}

}  // namespace kf
