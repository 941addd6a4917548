// The designer's message processor: selection, moving and sizing by mouse
// and keyboard, rubber-band selection. A consumed message is turned into a
// null message by the routing, so its window never sees it.
#include <windows.h>

#include <windowsx.h>

#include <cmath>

#include <climits>

#include "designer/FormDesigner.h"
#include "designer/GrabHandles.h"
#include "engine/core/Text.h"
#include "ui/Application.h"

namespace kf {

namespace {

bool Down(TShiftState state, TShiftStateBit bit) { return (state & (1u << bit)) != 0; }

POINT Offset(POINT a, POINT b) { return {a.x - b.x, a.y - b.y}; }

// Nearest multiple of Step, halves to the even multiple.
int Round(int value, int step) { return static_cast<int>(std::nearbyint(static_cast<double>(value) / step)) * step; }

// Which edges a grab position moves (moving: all four).
struct Edges {
    bool Left, Top, Right, Bottom;
};
Edges MovedEdges(int grab) {
    if (grab == 0) return {true, true, true, true};
    return {grab <= 3, grab == 1 || grab == 4 || grab == 6, grab >= 6, grab == 3 || grab == 5 || grab == 8};
}

TActiveWindowQuery activeWindow = GetActiveWindow;
TCursorClip cursorClip = ClipCursor;

class BusyGuard {
public:
    explicit BusyGuard(int& busy) : busy_(busy) { ++busy_; }
    ~BusyGuard() { --busy_; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    int& busy_;
};

}  // namespace

void SetActiveWindowQuery(TActiveWindowQuery query) { activeWindow = query ? query : GetActiveWindow; }
void SetCursorClip(TCursorClip clip) { cursorClip = clip ? clip : ClipCursor; }

RECT TCustomFormDesigner::Ordered(RECT r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

bool TCustomFormDesigner::ProcessMessage(MSG& msg) {
    TCustomForm* form = DesignedForm();
    if (!form || !form->HandleAllocated()) return false;
    if (busy_ > 0) {
        // A message that arrives while another is being handled (the
        // designer processes messages in the middle of its work).
        Application().SetCursor(crDefault);
        if (GetAncestor(msg.hwnd, GA_ROOT) == form->Handle()) OnMessage(this, msg);
        return false;
    }
    if (GetAncestor(activeWindow(), GA_ROOT) != form->Handle()) return false;
    BusyGuard busy(busy_);
    AddMissingContainers();
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL &&
        msg.message != WM_MOUSEHWHEEL) {
        // The point the message names, on the screen.
        msg.pt = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        ClientToScreen(msg.hwnd, &msg.pt);
    } else if (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK) {
        msg.pt = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    }
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: return MouseMove(msg);
    case WM_LBUTTONDOWN: return LeftButtonDown(msg);
    case WM_LBUTTONUP: return LeftButtonUp(msg);
    case WM_MBUTTONDOWN:
        buttonDown_ = msg.pt;
        return false;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDBLCLK: return DoubleClick(msg);
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN: return RightButtonDown(msg);
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: return RightButtonUp(msg);
    case DesignerPopupMessage:
        if (msg.hwnd != form->Handle()) return false;
        PopupContextMenu();
        return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case CN_BASE + WM_HSCROLL:
    case CN_BASE + WM_VSCROLL:
        if (grabs_) grabs_->Update();
        return false;
    case WM_MOUSEWHEEL:
        if (msg.hwnd != form->Handle() && IsChild(form->Handle(), msg.hwnd))
            SendMessageW(form->Handle(), msg.message, msg.wParam, msg.lParam);
        return false;
    case WM_KEYDOWN: return KeyDown(msg);
    case WM_KEYUP:
        if (msg.wParam == VK_TAB || (msg.wParam >= VK_LEFT && msg.wParam <= VK_DOWN)) return true;
        if (uint16_t key = static_cast<uint16_t>(msg.wParam); OnKeyUp) {
            OnKeyUp(this, key, KeyboardShiftState());
            msg.wParam = key;
        }
        return false;
    default: return false;
    }
}

bool TCustomFormDesigner::InDesignArea(HWND window) const {
    HWND area = designControl_ ? designControl_->ExistingHandle() : DesignedForm()->Handle();
    return area && (window == area || IsChild(area, window));
}

TControl* TCustomFormDesigner::ControlAtMouse(HWND window, POINT screen) const {
    TCustomForm* form = DesignedForm();
    if (int grab = grabs_ ? grabs_->PositionOfWindow(window) : 0) return grabs_->Handle(grab);
    TControl* control = nullptr;
    for (HWND w = window; w && w != form->Handle() && !control; w = GetParent(w)) control = FindControlByHandle(w);
    while (control && control != form && control->Owner() != form) control = control->Parent();
    if (auto* parent = dynamic_cast<TWinControl*>(control ? control : form)) {
        // A windowless child (a label) under the point stands for itself
        // only when designable, which it never is; the parent answers.
        POINT p = screen;
        ScreenToClient(parent->Handle(), &p);
        for (int i = parent->ControlCount() - 1; i >= 0; --i) {
            TControl* child = parent->Controls(i);
            RECT r = child->BoundsRect();
            if (child->Visible() && PtInRect(&r, p) && IsDesignableControl(child) && child->Owner() == form &&
                !IsTransparent(child)) {
                control = child;
                break;
            }
        }
    }
    while (control && control != form && IsTransparent(control) && control != designControl_) control = control->Parent();
    return control == form ? nullptr : control;
}

bool TCustomFormDesigner::LeftButtonDown(const MSG& msg) {
    dragStart_ = lastCursor_ = buttonDown_ = msg.pt;
    if (GetCapture() == DesignedForm()->Handle()) ReleaseCapture();
    HideDesignerHint();
    if (!InDesignArea(msg.hwnd)) return false;
    int grab = grabs_ ? grabs_->PositionOfWindow(msg.hwnd) : 0;
    TControl* control = grab ? nullptr : ControlAtMouse(msg.hwnd, msg.pt);
    // A control that answers the design-time hit test takes the click itself.
    if (auto* windowed = dynamic_cast<TWinControl*>(control);
        windowed && IsDesignableControl(windowed) && SendMessageW(windowed->Handle(), DesignHitTestMessage, msg.wParam, msg.lParam))
        return false;
    if (control && !DoValidateSelection(control)) return false;
    TShiftState shift = KeyboardShiftState();
    if (!grab && MultiSelect &&
        ((designControl_ && control == designControl_) || Down(shift, ssCtrl) ||
         (msg.hwnd == DesignedForm()->Handle() && !control))) {
        StartRubberBand(msg.hwnd, msg.pt);
        return true;
    }
    if (control && IsProtected(control)) {
        if (protectMode_ == TProtectMode::pmUnselect && control != SelectedControl()) ClearSelection();
        return false;
    }
    if (control) {
        bool selected = IndexOfSelected(control) >= 0;
        if (MultiSelect && Down(shift, ssShift)) {
            if (!selected) AddToSelection(control);
            else if (selection_.size() > 1) RemoveFromSelection(control);
            DoSelectionChange();
            UpdateSelectionView();
            return true;
        }
        if (!selected || selection_.size() < 2) {
            if (control != SelectedControl()) {
                Select(control);
                DoSelectionChange();
            }
            if (IsLocked(control)) return true;
        } else if (KeepSiblingSelection(control, true)) {
            return true;
        }
    } else if (!grab) {
        ClearSelection();
        return true;
    }
    TControl* primary = SelectedControl();
    if (!IsDesignableControl(primary) || IsLocked(primary)) return true;
    dragGrab_ = grab;
    operation_ = TMouseOperation::MoveSize;
    startBounds_ = dragRect_ = primary->BoundsRect();
    if (grabs_) grabs_->SetEnabled(false);
    Application().SetCursor(grab ? GrabCursor(grab) : crDefault);
    DrawDragFrames();
    RECT limit = DragLimit(primary, msg.pt);
    SetCapture(DesignedForm()->Handle());
    cursorClip(&limit);
    ShowDragHint();
    return true;
}

// Where the pointer may go during the drag (screen coordinates): the
// parent's client area as OnMoveLimit leaves it; with lmControls a move is
// narrowed so that the whole selection stays inside.
RECT TCustomFormDesigner::DragLimit(TControl* primary, POINT cursor) {
    TWinControl* parent = primary->Parent();
    RECT limit = parent->ClientRect();
    OnMoveLimit(this, primary, limit);
    if (MoveLimitMode == TMoveLimitMode::lmControls && dragGrab_ == 0) {
        RECT box = primary->BoundsRect();
        for (const TControl* c : selection_) {
            RECT r = c->BoundsRect();
            UnionRect(&box, &box, &r);
        }
        ScreenToClient(parent->Handle(), &cursor);
        limit.left += cursor.x - box.left;
        limit.top += cursor.y - box.top;
        limit.right -= box.right - cursor.x;
        limit.bottom -= box.bottom - cursor.y;
    }
    MapWindowPoints(parent->Handle(), nullptr, reinterpret_cast<POINT*>(&limit), 2);
    return limit;
}

// The size of the dragged rectangle while sizing, the selection's place
// while moving.
void TCustomFormDesigner::ShowDragHint() {
    RECT r = dragRect_;
    if (dragGrab_) {
        ShowDesignerHint(IntToText(std::abs(r.right - r.left)) + L" x " + IntToText(std::abs(r.bottom - r.top)), 2);
        return;
    }
    POINT origin = SelectionOrigin();
    TControl* primary = SelectedControl();
    if (!(DirectMove && dragGrab_ == 0) && primary) {
        origin.x += r.left - primary->Left();
        origin.y += r.top - primary->Top();
    }
    ShowDesignerHint(IntToText(origin.x) + L", " + IntToText(origin.y), 1);
}

// The arrow over what the designer edits (a handle shows its own cursor);
// elsewhere each window's own cursor.
void TCustomFormDesigner::SetMouseCursor(const MSG& msg, TControl* control) {
    bool arrow = false;
    if (IsDesignableControl(control) && !(grabs_ && grabs_->PositionOfWindow(msg.hwnd)))
        arrow = IsLocked(control) || (grabs_ && !IsProtected(control) && !IsTransparent(control) && InDesignArea(msg.hwnd));
    Application().SetCursor(arrow ? crArrow : crDefault);
}

bool TCustomFormDesigner::MouseMove(const MSG& msg) {
    bool leftDown = (msg.wParam & MK_LBUTTON) != 0;
    HWND form = DesignedForm()->Handle();
    if (!leftDown && (msg.hwnd == form || IsChild(form, msg.hwnd))) {
        TControl* control = ControlAtMouse(msg.hwnd, msg.pt);
        if (operation_ == TMouseOperation::None && !GetCapture()) SetMouseCursor(msg, control);
        ComponentHintTiming(control);
    }
    switch (operation_) {
    case TMouseOperation::MoveSize:
        if (leftDown) Drag(msg.pt);
        else EndMouseOperation();
        return true;
    case TMouseOperation::RubberBand:
        if (!leftDown) {
            EndMouseOperation();
            return true;
        }
        if (bandShown_) DrawRubberBand();
        band_.right = msg.pt.x, band_.bottom = msg.pt.y;
        DrawRubberBand();
        return true;
    default: return false;
    }
}

// The drag rectangle for the cursor at Cursor (frame mode and sizing), or
// the selection moved at once (DirectMove).
void TCustomFormDesigner::Drag(POINT cursor) {
    TControl* primary = SelectedControl();
    TShiftState shift = KeyboardShiftState();
    POINT delta = Offset(cursor, dragStart_);
    bool snap = SnapToGrid && !Down(shift, ssAlt);
    if (DirectMove && dragGrab_ == 0) return MoveAtOnce(primary, cursor, snap);
    if (EnableAxisDrag && Down(shift, ssCtrl) && delta.x && delta.y) (std::abs(delta.x) < std::abs(delta.y) ? delta.x : delta.y) = 0;
    if (dragGrab_ == 0 && snap) delta = {Round(delta.x, gridStep_), Round(delta.y, gridStep_)};
    RECT r = startBounds_;
    Edges e = MovedEdges(dragGrab_);
    if (e.Left) r.left += delta.x;
    if (e.Top) r.top += delta.y;
    if (e.Right) r.right += delta.x;
    if (e.Bottom) r.bottom += delta.y;
    if (dragGrab_ && snap) r = SnapEdges(r, dragGrab_);
    if (dragGrab_ && Down(shift, ssShift)) KeepProportions(r);
    if (dragGrab_ == 0 && MoveLimitMode == TMoveLimitMode::lmControls) KeepInParent(r, primary->Parent()->ClientRect());
    if (EqualRect(&r, &dragRect_)) return;
    HideDesignerHint();
    DrawDragFrames();
    dragRect_ = r;
    DrawDragFrames();
    ShowDragHint();
}

// Sizing with Shift: the side that grew more in proportion is brought back
// to the other's proportion of the size at the start.
void TCustomFormDesigner::KeepProportions(RECT& r) const {
    int w = startBounds_.right - startBounds_.left, h = startBounds_.bottom - startBounds_.top;
    if (w <= 0 || h <= 0) return;
    double across = std::abs(r.right - r.left) / static_cast<double>(w);
    double down = std::abs(r.bottom - r.top) / static_cast<double>(h);
    if (across >= down) r.right = r.left + w * (r.bottom - r.top) / h;
    else r.bottom = r.top + h * (r.right - r.left) / w;
}

// A moved rectangle that leaves its parent's client area on a side goes
// back one grid step on that side.
void TCustomFormDesigner::KeepInParent(RECT& r, const RECT& client) const {
    if (r.left < client.left) OffsetRect(&r, gridStep_, 0);
    if (r.top < client.top) OffsetRect(&r, 0, gridStep_);
    if (r.right > client.right) OffsetRect(&r, -gridStep_, 0);
    if (r.bottom > client.bottom) OffsetRect(&r, 0, -gridStep_);
}

void TCustomFormDesigner::MoveAtOnce(TControl* primary, POINT cursor, bool snap) {
    if (cursor.x == lastCursor_.x && cursor.y == lastCursor_.y) return;
    lastCursor_ = cursor;
    POINT delta = Offset(cursor, dragStart_);
    if (snap) delta = {delta.x / gridStep_ * gridStep_, delta.y / gridStep_ * gridStep_};
    POINT move{startBounds_.left + delta.x - primary->Left(), startBounds_.top + delta.y - primary->Top()};
    if (framesShown_) DrawDragFrames();
    if (move.x || move.y) {
        for (TControl* c : selection_) c->SetBounds(c->Left() + move.x, c->Top() + move.y, c->Width(), c->Height());
        DoMoveSizeControl();
        DoChange();
        ShowDragHint();
    }
    dragRect_ = primary->BoundsRect();
    DrawDragFrames();
}

RECT TCustomFormDesigner::SnapEdges(RECT r, int grab) const {
    Edges e = MovedEdges(grab);
    if (e.Left) r.left = Round(r.left, gridStep_);
    if (e.Top) r.top = Round(r.top, gridStep_);
    if (e.Right) r.right = Round(r.right, gridStep_) + 1;
    if (e.Bottom) r.bottom = Round(r.bottom, gridStep_) + 1;
    return r;
}

bool TCustomFormDesigner::LeftButtonUp(const MSG& msg) {
    if (operation_ == TMouseOperation::RubberBand) {
        EndRubberBand();
        return true;
    }
    if (operation_ != TMouseOperation::MoveSize) {
        if (grabs_ && !grabs_->Enabled()) grabs_->SetEnabled(true);
        return false;
    }
    if (framesShown_) DrawDragFrames();
    operation_ = TMouseOperation::None;
    ApplyDrag();
    dragGrab_ = 0;
    HideDesignerHint();
    Application().SetCursor(grabs_ && grabs_->PositionOfWindow(msg.hwnd) ? crDefault : crArrow);
    ReleaseCapture();
    cursorClip(nullptr);
    if (grabs_) grabs_->SetEnabled(true);
    if (AlignmentLines) DesignedForm()->Invalidate();
    return true;
}

// Gives the selection the dragged bounds: the primary the drag rectangle
// (within OnSizeLimit), the others the same offset.
void TCustomFormDesigner::ApplyDrag() {
    TControl* primary = SelectedControl();
    if (!primary || (DirectMove && dragGrab_ == 0)) return;
    RECT r = Ordered(dragRect_);
    RECT old = primary->BoundsRect();
    if (selection_.size() == 1) {
        if (OnSizeLimit) LimitSize(primary, r);
        if (EqualRect(&r, &old)) return;
        primary->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else {
        POINT move{r.left - old.left, r.top - old.top};
        if (!move.x && !move.y) return;
        for (TControl* c : selection_) c->SetBounds(c->Left() + move.x, c->Top() + move.y, c->Width(), c->Height());
    }
    DoMoveSizeControl();
    DoChange();
    UpdateSelectionView();
}

// R's size within the bounds OnSizeLimit gives Control; a handler's minimum
// above its maximum counts as the pair the other way round.
void TCustomFormDesigner::LimitSize(TControl* control, RECT& r) {
    POINT minSize{0, 0}, maxSize{INT_MAX, INT_MAX};
    OnSizeLimit(this, control, minSize, maxSize);
    auto within = [](LONG size, LONG a, LONG b) { return std::clamp(size, std::min(a, b), std::max(a, b)); };
    r.right = r.left + within(r.right - r.left, minSize.x, maxSize.x);
    r.bottom = r.top + within(r.bottom - r.top, minSize.y, maxSize.y);
}

void TCustomFormDesigner::StartRubberBand(HWND window, POINT cursor) {
    if (grabs_) grabs_->SetEnabled(false);
    while (!selection_.empty()) RemoveFromSelection(selection_.front());
    DoSelectControl(nullptr);
    DoSelectionChange();
    TControl* control = TWinControl::FindControl(window);
    while (control && control->Owner() != DesignedForm() && control != DesignedForm()) control = control->Parent();
    bandParent_ = dynamic_cast<TWinControl*>(control) ? static_cast<TWinControl*>(control) : DesignedForm();
    band_ = {cursor.x, cursor.y, cursor.x, cursor.y};
    bandShown_ = false;
    RECT limit = bandParent_->ClientRect();
    MapWindowPoints(bandParent_->Handle(), nullptr, reinterpret_cast<POINT*>(&limit), 2);
    SetCapture(DesignedForm()->Handle());
    cursorClip(&limit);
    operation_ = TMouseOperation::RubberBand;
}

// Selects every control of the band's parent that the band touches; the
// last one in child order becomes the primary.
void TCustomFormDesigner::EndRubberBand() {
    operation_ = TMouseOperation::None;
    if (bandShown_) DrawRubberBand();
    ReleaseCapture();
    cursorClip(nullptr);
    RECT r = Ordered(band_);
    MapWindowPoints(nullptr, bandParent_->Handle(), reinterpret_cast<POINT*>(&r), 2);
    OnEndSelecting(this, r);
    for (int i = 0; i < bandParent_->ControlCount(); ++i) {
        TControl* child = bandParent_->Controls(i);
        RECT bounds = child->BoundsRect(), common;
        if (!IsDesignableControl(child) || IsTransparent(child) || IsProtected(child) || !child->Visible() ||
            child->Owner() != DesignedForm() || !IntersectRect(&common, &bounds, &r))
            continue;
        if (IndexOfSelected(child) < 0 && DoValidateSelection(child)) {
            selection_.insert(selection_.begin(), child);
            child->FreeNotification(this);
            DoAddControl(child);
        }
        DoSelectControl(child);
    }
    DoSelectionChange();
    if (grabs_) grabs_->SetEnabled(true);
    UpdateSelectionView();
}

void TCustomFormDesigner::EndMouseOperation() {
    if (!active_ || operation_ == TMouseOperation::None) return;
    HideDesignerHint();
    if (operation_ == TMouseOperation::MoveSize && framesShown_) DrawDragFrames();
    if (operation_ == TMouseOperation::RubberBand && bandShown_) DrawRubberBand();
    ReleaseCapture();
    cursorClip(nullptr);
    operation_ = TMouseOperation::None;
    dragGrab_ = 0;
    if (grabs_) grabs_->SetEnabled(true);
    if (TControl* primary = SelectedControl()) dragRect_ = primary->BoundsRect();
}

bool TCustomFormDesigner::KeyDown(MSG& msg) {
    HWND focus = GetFocus();
    TControl* focused = TWinControl::FindControl(focus);
    if (focused && focused != DesignedForm() && IsProtected(focused) && protectMode_ == TProtectMode::pmLockKeyboard)
        return false;
    TShiftState shift = KeyboardShiftState();
    bool ctrl = Down(shift, ssCtrl), withShift = Down(shift, ssShift);
    int mode = ctrl && withShift ? 2 : ctrl ? (SnapToGridKey ? 2 : 1) : withShift ? 3 : 0;
    if (mode == 0 ? !KeySelect : !KeyMove) return false;
    auto key = static_cast<uint16_t>(msg.wParam);
    switch (key) {
    case VK_TAB:
        Select(FindNextControl(!withShift));
        DoSelectionChange();
        return IsDesignableControl(SelectedControl());
    case VK_ESCAPE:
        if (operation_ != TMouseOperation::None) {
            EndMouseOperation();
        } else if (TControl* primary = SelectedControl()) {
            TControl* up = primary->Parent();
            while (up && up != DesignedForm() &&
                   (!IsDesignableControl(up) || IsLocked(up) || IsTransparent(up) || IsProtected(up)))
                up = up->Parent();
            Select(up == DesignedForm() ? nullptr : up);
            DoSelectionChange();
        }
        return false;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        MoveSelectionByKey(key, mode);
        return IsDesignableControl(SelectedControl());
    default:
        if (OnKeyDown) {
            OnKeyDown(this, key, shift);
            msg.wParam = key;
        }
        return false;
    }
}

void TCustomFormDesigner::MoveSelectionByKey(uint16_t key, int mode) {
    TControl* primary = SelectedControl();
    if (mode == 1 && primary) {
        for (TControl* c : std::vector(selection_))
            if (c->Parent() != primary->Parent() || IsLocked(c)) RemoveFromSelection(c);
        DoSelectionChange();
    }
    int dx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, dy = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
    for (TControl* c : std::vector(selection_)) {
        if (!IsDesignableControl(c)) continue;
        if (mode == 0) {
            Select(FindNextControl(dx + dy > 0));
            DoSelectionChange();
            break;
        }
        RECT r = c->BoundsRect();
        int step = mode == 2 ? gridStep_ : 1;
        if (mode == 3) r.right += dx, r.bottom += dy;
        else OffsetRect(&r, dx * step, dy * step);
        LimitBoundsRect(c, r, mode);
        RECT old = c->BoundsRect();
        if (EqualRect(&r, &old)) continue;
        c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        UpdateSelectionView();
        DoMoveSizeControl();
    }
    DoChange();
}

void TCustomFormDesigner::LimitBoundsRect(TControl* control, RECT& r, int mode) {
    RECT client = control->Parent() ? control->Parent()->ClientRect() : RECT{0, 0, INT_MAX, INT_MAX};
    if (mode == 3) {
        if (MoveLimitMode == TMoveLimitMode::lmControls)
            r.right = std::min(r.right, client.right), r.bottom = std::min(r.bottom, client.bottom);
        LimitSize(SelectedControl(), r);
        return;
    }
    RECT limit = client;
    OnMoveLimit(this, control, limit);
    if (r.left < limit.left) OffsetRect(&r, limit.left - r.left, 0);
    if (r.top < limit.top) OffsetRect(&r, 0, limit.top - r.top);
    if (r.right > limit.right - grabSize_ / 2) OffsetRect(&r, limit.right - grabSize_ / 2 - r.right, 0);
    if (r.bottom > limit.bottom - grabSize_ / 2) OffsetRect(&r, 0, limit.bottom - grabSize_ / 2 - r.bottom);
}

}  // namespace kf
