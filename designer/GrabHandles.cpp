#include "designer/GrabHandles.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

// The column (0 left, 1 middle, 2 right) and row of each position 1..8.
constexpr int Column[] = {0, 0, 0, 0, 1, 1, 2, 2, 2};
constexpr int Row[] = {0, 0, 1, 2, 0, 2, 0, 1, 2};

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

TCursor GrabCursor(int position) {
    switch (position) {
    case 1: case 8: return -8;  // crSizeNWSE
    case 2: case 7: return -9;  // crSizeWE
    case 3: case 6: return -6;  // crSizeNESW
    case 4: case 5: return -7;  // crSizeNS
    default: return crArrow;
    }
}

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

// The handle's own sizing cursor shows while the pointer is on it: entering
// drops the application's cursor, leaving sets it to the arrow again.
LRESULT TGrabHandle::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR:
        if (locked_ || Application().Cursor() != crDefault) break;
        ::SetCursor(CursorHandle(GrabCursor(position_)));
        return TRUE;
    case WM_MOUSEMOVE:
        if (pointerInside_ || locked_) break;
        pointerInside_ = true;
        {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
            TrackMouseEvent(&track);
        }
        Application().SetCursor(crDefault);
        break;
    case WM_MOUSELEAVE:
        pointerInside_ = false;
        if (!locked_) Application().SetCursor(crArrow);
        break;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TGrabHandle::Paint(HDC dc) {
    if (designer_.UseGrabGlyphs()) return PaintGlyph(dc, designer_.GrabGlyph(locked_ ? 2 : 0));
    RECT r{0, 0, Width(), Height()};
    designer_.DrawGrab(dc, r, locked_ ? 2 : 0);
}

// The glyph's pixels but those of the transparent colour, or black for an
// empty glyph.
void TGrabHandle::PaintGlyph(HDC dc, const TBitmap& glyph) {
    if (glyph.Empty()) {
        RECT r{0, 0, Width(), Height()};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    TGdiObject<HRGN> region(GlyphRegion(glyph, designer_.GrabSize(), designer_.GrabsTransparentColor()));
    SelectClipRgn(dc, region.Get());
    TCanvas canvas(dc);
    canvas.Draw(0, 0, glyph);
    SelectClipRgn(dc, nullptr);
}

HRGN GlyphRegion(const TBitmap& glyph, int size, TColor transparent) {
    uint32_t key = ColorToRGB(transparent);  // 0x00BBGGRR
    uint32_t keyPixel = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);  // 0x00RRGGBB
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    int width = std::min(size, glyph.Width()), height = std::min(size, glyph.Height());
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = glyph.ScanLine(y);
        for (int x = 0; x < width;) {
            if ((row[x] & 0xFFFFFF) == keyPixel) {
                ++x;
                continue;
            }
            int start = x;
            while (x < width && (row[x] & 0xFFFFFF) != keyPixel) ++x;
            TGdiObject<HRGN> run(CreateRectRgn(start, y, x, y + 1));
            CombineRgn(region, region, run.Get(), RGN_OR);
        }
    }
    return region;
}

// The handles are made by the first Update, as they are made again there
// after they went with their parent.
TGrabHandles::TGrabHandles(TCustomFormDesigner* designer) : TComponent(designer), designer_(*designer) {}

// A parent frees its child controls whoever owns them: a handle goes with
// the control it was placed on.
void TGrabHandles::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::Remove) return;
    for (TGrabHandle*& handle : handles_)
        if (handle == component) handle = nullptr;
}

void TGrabHandles::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Update();
}

void TGrabHandles::Repaint() {
    for (TGrabHandle* handle : handles_)
        if (handle && handle->HandleAllocated()) InvalidateRect(handle->Handle(), nullptr, TRUE);
}

int TGrabHandles::PositionOfWindow(HWND window) const {
    for (const TGrabHandle* handle : handles_)
        if (handle && handle->HandleAllocated() && handle->ExistingHandle() == window) return handle->Position();
    return 0;
}

void TGrabHandles::Update() {
    TControl* control = designer_.SelectedControl();
    TGrabPositions visible = AllGrabPositions, enabled = AllGrabPositions;
    designer_.OnCustomizeGrabs(&designer_, visible, enabled);
    bool show = enabled_ && control && !designer_.IsProtected(control) && designer_.ControlCount() <= 1;
    for (int position = 1; position <= 8; ++position) {
        TGrabHandle*& handle = handles_[position - 1];
        if (!handle) handle = new TGrabHandle(this, designer_, position);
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
