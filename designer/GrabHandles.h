#pragma once
// The eight sizing handles around the primary control of an active
// designer: small windows on the control's parent, painted with the
// designer's handle images and showing the sizing cursor of their place.
#include "designer/FormDesigner.h"

namespace kf {

class TGrabHandle : public TWinControl {
public:
    TGrabHandle(TComponent* owner, TCustomFormDesigner& designer, int position);
    int Position() const { return position_; }
    // Places the handle at its position around Bounds (in its parent's
    // coordinates), clipped to the parent's client area.
    void Place(const RECT& bounds, bool locked);
    // The handle's rectangle around Bounds, before clipping.
    static RECT HandleRect(const RECT& bounds, int position, int size, TGrabMode mode);

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    void PaintGlyph(HDC dc, const TBitmap& glyph);

    TCustomFormDesigner& designer_;
    int position_;
    bool locked_ = false;
    bool pointerInside_ = false;
};

// The sizing cursor of a handle position (the arrow for 0, a move).
TCursor GrabCursor(int position);

// The region of Glyph's pixels within Size x Size whose colour is not
// Transparent (a TColor), row by row.
HRGN GlyphRegion(const TBitmap& glyph, int size, TColor transparent);

class TGrabHandles : public TComponent {
public:
    explicit TGrabHandles(TCustomFormDesigner* designer);
    // Follows the designer's primary control: shown around a single,
    // unprotected selection, hidden otherwise.
    void Update();
    // The handle (1..8) that owns Window, or 0.
    int PositionOfWindow(HWND window) const;
    void SetEnabled(bool enabled);
    // Paints the handles again (their images changed).
    void Repaint();
    bool Enabled() const { return enabled_; }
    // Null before the first Update, and while the handle is gone with the
    // parent it was on, until the next Update makes it anew.
    TGrabHandle* Handle(int position) const { return handles_[position - 1]; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomFormDesigner& designer_;
    TGrabHandle* handles_[8] = {};
    bool enabled_ = true;
};

}  // namespace kf
