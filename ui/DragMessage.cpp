#include "ui/DragMessage.h"

#include <utility>

namespace kf {

namespace {

// The message being sent (the GUI thread's; a drop may start another drag
// inside it).
TDragMessage* sending = nullptr;

}  // namespace

LRESULT SendDragMessage(HWND target, TDragMessage& drag) {
    TDragMessage* outer = std::exchange(sending, &drag);
    const LRESULT result = SendMessageW(target, CM_DRAG, 0, reinterpret_cast<LPARAM>(&drag));
    sending = outer;
    return result;
}

TDragMessage* ReceivedDragMessage(LPARAM lParam) {
    return sending && reinterpret_cast<LPARAM>(sending) == lParam ? sending : nullptr;
}

}  // namespace kf
