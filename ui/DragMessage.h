#pragma once
// Dragging one control over another: the drag's source sends CM_DRAG to
// the control under the pointer with SendDragMessage, lParam pointing to a
// TDragMessage. Over the control, it tells whether a drop would be taken
// (Accept); on a drop, the control takes it.
#include <windows.h>

#include "ui/ClassInfo.h"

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

// How a drag of a control starts: by code only (BeginDrag), or also by a
// left press that moves past the drag threshold. A dock drag moves the
// control towards a dock site in place of offering it to drop targets.
enum class TDragMode { dmManual, dmAutomatic };
enum class TDragKind { dkDrag, dkDock };
inline constexpr std::wstring_view DragModeNames[] = {L"dmManual", L"dmAutomatic"};
inline constexpr std::wstring_view DragKindNames[] = {L"dkDrag", L"dkDock"};
inline constexpr TTypeInfo TypeDragMode = EnumType(L"TDragMode", DragModeNames);
inline constexpr TTypeInfo TypeDragKind = EnumType(L"TDragKind", DragKindNames);

inline constexpr TTypeInfo TypeStartDragEvent = MethodType(L"TStartDragEvent");
inline constexpr TTypeInfo TypeStartDockEvent = MethodType(L"TStartDockEvent");
inline constexpr TTypeInfo TypeEndDragEvent = MethodType(L"TEndDragEvent");
// Sender, DragObject: a handler may give the object that the targets see
// as the drag's Source (the control itself when it gives none).
using TStartDragEvent = TEvent<TypeStartDragEvent, TObject*, TObject*&>;
using TStartDockEvent = TEvent<TypeStartDockEvent, TObject*, TObject*&>;
// Sender, Target (null when nothing took the drop), X, Y in the target's
// client coordinates (0, 0 without a target). Also the type of OnEndDock.
using TEndDragEvent = TEvent<TypeEndDragEvent, TObject*, TObject*, int, int>;

inline constexpr TTypeInfo TypeDragDropEvent = MethodType(L"TDragDropEvent");
inline constexpr TTypeInfo TypeDragOverEvent = MethodType(L"TDragOverEvent");
// Sender, Source, X, Y.
using TDragDropEvent = TEvent<TypeDragDropEvent, TObject*, TObject*, int, int>;
// Sender, Source, X, Y, State, Accept.
using TDragOverEvent = TEvent<TypeDragOverEvent, TObject*, TObject*, int, int, TDragState, bool&>;

// Hands a received drag message to a control's handlers: a drop goes to
// OnDragDrop; over the control, a drop is taken where OnDragOver takes it,
// and without that handler none is.
void DeliverDragMessage(TObject* sender, TDragMessage& drag, const TDragOverEvent& onDragOver,
                        const TDragDropEvent& onDragDrop);

}  // namespace kf
