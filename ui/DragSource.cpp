#include "ui/DragSource.h"

#include <windowsx.h>

#include <cstdlib>

#include "ui/GraphicControl.h"
#include "ui/WinControl.h"

namespace kf {

namespace {

struct TDragState {
    TControl* Source = nullptr;
    HWND Capture = nullptr;  // the source's window, or its parent's for a windowless source
    POINT Press{};           // on the screen
    SIZE Threshold{};
    bool Started = false;
    bool Ending = false;
    // An automatic drag's press, held back from the control.
    bool PressKept = false;
    WPARAM PressKeys = 0;
    LPARAM PressPoint = 0;
    TObject* Object = nullptr;  // what the targets see as the drag's source
    TControl* Target = nullptr;
    bool Accepted = false;
};

// GUI thread only.
TDragState drag;
POINT lastMouse{};  // the screen point of the last mouse message a control had

bool IsMouseMessage(UINT message) {
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
           message != WM_MOUSEHWHEEL;
}

POINT ScreenPoint(HWND window, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &p);
    return p;
}

HWND CaptureWindowOf(TControl& control) {
    if (auto* windowed = dynamic_cast<TWinControl*>(&control)) return windowed->Handle();
    return control.Parent() ? control.Parent()->Handle() : nullptr;
}

POINT ClientPointOf(TControl& control, POINT screen) {
    if (auto* windowed = dynamic_cast<TWinControl*>(&control)) {
        ScreenToClient(windowed->Handle(), &screen);
        return screen;
    }
    ScreenToClient(control.Parent()->Handle(), &screen);
    return {screen.x - control.Left(), screen.y - control.Top()};
}

// The control under a screen point: the windowed control whose window is
// there, or its windowless child at the point.
TControl* ControlAt(POINT screen) {
    TWinControl* control = nullptr;
    for (HWND w = WindowFromPoint(screen); w && !control; w = GetParent(w)) control = TWinControl::FindControl(w);
    if (!control) return nullptr;
    POINT client = screen;
    ScreenToClient(control->Handle(), &client);
    if (TGraphicControl* child = GraphicChildAt(*control, client)) return child;
    return control;
}

// Offers the drag to Target; its answer.
bool Offer(TControl& target, TDragMessageKind kind, POINT screen) {
    TDragMessage message{.Kind = kind, .Source = drag.Object, .Pos = ClientPointOf(target, screen)};
    if (auto* windowed = dynamic_cast<TWinControl*>(&target)) SendDragMessage(windowed->Handle(), message);
    else target.DragMessage(message);
    return message.Accept;
}

bool Docking() { return drag.Source->DragKind() == TDragKind::dkDock; }

void Reset() {
    HWND capture = drag.Capture;
    drag = {};
    if (capture && GetCapture() == capture) ReleaseCapture();
}

void Start() {
    drag.Started = true;
    TControl& source = *drag.Source;
    TObject* object = nullptr;
    if (Docking()) source.OnStartDock(&source, object);
    else source.OnStartDrag(&source, object);
    if (drag.Source) drag.Object = object ? object : drag.Source;
}

void MoveTo(POINT screen) {
    if (Docking()) {
        ::SetCursor(CursorHandle(drag.Source->DragCursor()));
        return;  // no dock site to offer it to
    }
    TControl* target = ControlAt(screen);
    TDragMessageKind kind = TDragMessageKind::dmDragMove;
    if (target != drag.Target) {
        if (drag.Target) Offer(*drag.Target, TDragMessageKind::dmDragLeave, screen);
        drag.Target = target;
        kind = TDragMessageKind::dmDragEnter;
    }
    drag.Accepted = drag.Target && Offer(*drag.Target, kind, screen);
    if (drag.Source) ::SetCursor(CursorHandle(drag.Accepted ? drag.Source->DragCursor() : crNoDrop));
}

// The release point decides the target; the handlers run with the mouse free.
void Finish(bool drop, POINT screen) {
    if (drop && !Docking()) MoveTo(screen);
    if (!drag.Source) return;
    drag.Ending = true;
    if (GetCapture() == drag.Capture) ReleaseCapture();
    const bool dropped = drop && drag.Accepted && drag.Target;
    POINT at{};
    if (drag.Target) {
        if (dropped) at = ClientPointOf(*drag.Target, screen);
        Offer(*drag.Target, dropped ? TDragMessageKind::dmDragDrop : TDragMessageKind::dmDragLeave, screen);
    }
    TControl* source = drag.Source;  // read after the drop, which may have freed it
    TObject* target = dropped ? drag.Target : nullptr;
    const bool dock = source && Docking();
    drag = {};
    if (!source) return;
    if (dock) source->OnEndDock(source, target, at.x, at.y);
    else source->OnEndDrag(source, target, at.x, at.y);
}

void Cancel() {
    if (drag.Started) Finish(false, lastMouse);
    else Reset();
}

bool LeavesPress(POINT screen) {
    return std::abs(screen.x - drag.Press.x) > drag.Threshold.cx || std::abs(screen.y - drag.Press.y) > drag.Threshold.cy;
}

bool Follow(POINT screen) {
    if (!drag.Started) {
        if (!LeavesPress(screen)) return false;
        Start();
        if (!drag.Source) return true;
    }
    MoveTo(screen);
    return true;
}

// A release before the drag started gives the control its held press back.
bool Release(TWinControl& window, POINT screen) {
    const bool kept = drag.PressKept;
    if (drag.Started) {
        Finish(true, screen);
        return kept;
    }
    const WPARAM keys = drag.PressKeys;
    const LPARAM at = drag.PressPoint;
    Reset();
    if (kept) window.Perform(WM_LBUTTONDOWN, keys, at);
    return false;
}

bool StartsAutomaticDrag(TWinControl& window, WPARAM wParam, LPARAM lParam) {
    TControl* pressed = &window;
    if (TGraphicControl* child = GraphicChildAt(window, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) pressed = child;
    if (pressed->DragMode() != TDragMode::dmAutomatic || pressed->InState(csDesigning) || !pressed->Enabled())
        return false;
    BeginDrag(*pressed, false, -1);
    drag.PressKept = drag.Source == pressed;
    drag.PressKeys = wParam;
    drag.PressPoint = lParam;
    return drag.PressKept;
}

}  // namespace

void BeginDrag(TControl& control, bool immediate, int threshold) {
    HWND capture = drag.Source ? nullptr : CaptureWindowOf(control);
    if (!capture) return;
    drag.Source = &control;
    drag.Capture = capture;
    drag.Press = lastMouse;
    drag.Threshold = threshold < 0 ? SIZE{GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)}
                                   : SIZE{threshold, threshold};
    SetCapture(capture);
    if (!immediate) return;
    Start();
    if (drag.Source) MoveTo(drag.Press);
}

bool DragSourceIs(const TControl& control) { return drag.Source == &control; }

void EndCurrentDrag(bool drop) {
    if (!drag.Source || drag.Ending) return;
    if (!drag.Started) return Reset();
    Finish(drop, lastMouse);
}

bool DragTakesMessage(TWinControl& window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsMouseMessage(message)) lastMouse = ScreenPoint(window.ExistingHandle(), lParam);
    if (drag.Ending) return false;
    if (!drag.Source) return message == WM_LBUTTONDOWN && StartsAutomaticDrag(window, wParam, lParam);
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        Cancel();
        return true;
    }
    if (window.ExistingHandle() != drag.Capture) return false;
    switch (message) {
    case WM_MOUSEMOVE: return Follow(lastMouse);
    case WM_LBUTTONUP: return Release(window, lastMouse);
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != drag.Capture) Cancel();
        return false;
    }
    return false;
}

void ForgetDragControl(const TControl& control) {
    if (drag.Source == &control) {
        if (!drag.Ending) Reset();
        drag = {};
    } else if (drag.Target == &control) {
        drag.Target = nullptr;
    }
}

}  // namespace kf
