#pragma once
// The drag source: one drag at a time, of one control, on the GUI thread.
//
// A drag starts by code (TControl::BeginDrag) or from a left press on a
// control whose DragMode is automatic. Unless told to start at once, it
// waits until the pointer moves past the drag threshold with the button
// down; meanwhile the window under the press holds the mouse. Once started,
// the source hears OnStartDrag (OnStartDock for a dock drag); each move
// offers the drag to the control under the pointer (drag messages: enter,
// move, leave), whose answer shows the source's DragCursor or the no-drop
// cursor; the button going up drops it on a target that takes it; Escape
// or a lost capture cancels it; the source then hears OnEndDrag (OnEndDock)
// with the target, or none.
//
// A press that starts an automatic drag is held back from the control:
// released without a drag, it reaches the control just before the release,
// so that a click stays a click. No control of this class layer is a dock
// site: a dock drag ends without a target and the control stays in place.
#include <windows.h>

namespace kf {

class TControl;
class TWinControl;

// Watches a drag of Control from the left press now held (see
// TControl::BeginDrag); nothing while another drag runs.
void BeginDrag(TControl& control, bool immediate, int threshold);
bool DragSourceIs(const TControl& control);
// Ends the running drag: dropped where the pointer is, or cancelled.
void EndCurrentDrag(bool drop);
// Runs for every message of a windowed control before the control's own
// handling; true when the drag took the message.
bool DragTakesMessage(TWinControl& window, UINT message, WPARAM wParam, LPARAM lParam);
// Drops what the drag holds of a control that is going.
void ForgetDragControl(const TControl& control);

}  // namespace kf
