#include "designer/GrabHandles.h"

namespace kf {

namespace {

// The column (0 left, 1 middle, 2 right) and row of each position 1..8.
constexpr int Column[] = {0, 0, 0, 0, 1, 1, 2, 2, 2};
constexpr int Row[] = {0, 0, 1, 2, 0, 2, 0, 1, 2};

const wchar_t* CursorOf(int position) {
    switch (position) {
    case 1: case 8: return IDC_SIZENWSE;
    case 2: case 7: return IDC_SIZEWE;
    case 3: case 6: return IDC_SIZENESW;
    case 4: case 5: return IDC_SIZENS;
    default: return IDC_ARROW;
    }
}

// One coordinate of a handle: low and high edge of the control, the
// column or row, the handle size.
int Coordinate(int low, int high, int place, int size, TGrabMode mode) {
    if (place == 1) return (low + high - size) / 2;
    switch (mode) {
    case TGrabMode::gmMiddle: return place == 0 ? low - size / 2 : high - size / 2 - 1;
    case TGrabMode::gmInside: return place == 0 ? low : high - size - 1;
    default: return place == 0 ? low - size : high - 1;
    }
}

}  // namespace

TGrabHandle::TGrabHandle(TComponent* owner, TCustomFormDesigner& designer, int position)
    : TWinControl(owner), designer_(designer), position_(position) {
    SetVisible(false);
}

RECT TGrabHandle::HandleRect(const RECT& bounds, int position, int size, TGrabMode mode) {
    int x = Coordinate(bounds.left, bounds.right, Column[position], size, mode);
    int y = Coordinate(bounds.top, bounds.bottom, Row[position], size, mode);
    return {x, y, x + size, y + size};
}

void TGrabHandle::Place(const RECT& bounds, bool locked) {
    if (!Parent()) return;
    RECT r = HandleRect(bounds, position_, designer_.GrabSize(), designer_.GrabMode());
    RECT client = Parent()->ClientRect();
    IntersectRect(&r, &r, &client);
    SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (locked != locked_) {
        locked_ = locked;
        Invalidate();
    }
}

LRESULT TGrabHandle::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR && !locked_) {
        ::SetCursor(LoadCursorW(nullptr, CursorOf(position_)));
        return TRUE;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TGrabHandle::Paint(HDC dc) {
    RECT r{0, 0, Width(), Height()};
    designer_.DrawGrab(dc, r, locked_ ? 2 : 0);
}

TGrabHandles::TGrabHandles(TCustomFormDesigner* designer) : TComponent(designer), designer_(*designer) {
    for (int position = 1; position <= 8; ++position)
        handles_[position - 1] = new TGrabHandle(this, designer_, position);
}

void TGrabHandles::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Update();
}

int TGrabHandles::PositionOfWindow(HWND window) const {
    for (const TGrabHandle* handle : handles_)
        if (handle->HandleAllocated() && handle->ExistingHandle() == window) return handle->Position();
    return 0;
}

void TGrabHandles::Update() {
    TControl* control = designer_.SelectedControl();
    TGrabPositions visible = AllGrabPositions, enabled = AllGrabPositions;
    designer_.OnCustomizeGrabs(&designer_, visible, enabled);
    bool show = enabled_ && control && !designer_.IsProtected(control) && designer_.ControlCount() <= 1;
    for (TGrabHandle* handle : handles_) {
        uint32_t bit = 1u << handle->Position();
        TWinControl* parent = control && control->Parent() ? control->Parent() : designer_.DesignedForm();
        if (!show) {
            handle->SetVisible(false);
            continue;
        }
        handle->SetParent(parent);
        handle->Place(control->BoundsRect(), designer_.IsLocked(control));
        handle->SetEnabled((enabled & bit) != 0);
        handle->SetVisible((visible & bit) != 0);
        if (handle->HandleAllocated())
            SetWindowPos(handle->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

}  // namespace kf
