#pragma once
// Dragging one control over another: the drag's source sends CM_DRAG to
// the control under the pointer with SendDragMessage, lParam pointing to a
// TDragMessage. Over the control, it tells whether a drop would be taken
// (Accept); on a drop, the control takes it.
#include <windows.h>

namespace kf {

class TObject;

inline constexpr UINT CM_DRAG = 0xB036;

enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum class TDragMessageKind { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop };

struct TDragMessage {
    TDragMessageKind Kind = TDragMessageKind::dmDragMove;
    TObject* Source = nullptr;  // the control dragged
    POINT Pos{};                // in the target's client coordinates
    bool Accept = false;        // the answer to enter, move and leave
};

LRESULT SendDragMessage(HWND target, TDragMessage& drag);
// The drag message of a CM_DRAG that SendDragMessage is sending; null for
// any other lParam, such as one another program sent.
TDragMessage* ReceivedDragMessage(LPARAM lParam);

}  // namespace kf
