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

void DeliverDragMessage(TObject* sender, TDragMessage& drag, const TDragOverEvent& onDragOver,
                        const TDragDropEvent& onDragDrop) {
    const int x = drag.Pos.x, y = drag.Pos.y;
    if (drag.Kind == TDragMessageKind::dmDragDrop) return onDragDrop(sender, drag.Source, x, y);
    constexpr TDragState states[] = {TDragState::dsDragEnter, TDragState::dsDragLeave, TDragState::dsDragMove};
    drag.Accept = static_cast<bool>(onDragOver);
    onDragOver(sender, drag.Source, x, y, states[static_cast<int>(drag.Kind)], drag.Accept);
}

}  // namespace kf
