#pragma once
// Windowless controls (labels, images, shapes, bevels, speed buttons): the
// parent window paints them in its own paint message, in control order, and
// hands them the mouse messages that fall on them.
#include <windows.h>

#include "ui/Canvas.h"
#include "ui/Control.h"

namespace kf {

class TWinControl;

class TGraphicControl : public TControl {
    KF_CLASS_INFO
public:
    using TControl::TControl;
    ~TGraphicControl() override;

    // Draws at the control's place on a canvas whose origin is the parent's
    // client origin (the canvas font is the control's font).
    void PaintAt(TCanvas& parentCanvas);
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown, OnMouseUp;

protected:
    // Draws into the client rectangle (0, 0, Width, Height).
    virtual void Paint(TCanvas& canvas) = 0;
    virtual void MouseDown(TMouseButton button, int x, int y);
    virtual void MouseUp(TMouseButton button, int x, int y);
    RECT ClientRect() const { return {0, 0, Width(), Height()}; }
    // The control's pixels on the parent right now (for state changes that
    // must show at once, such as a pressed button).
    void Repaint();

private:
    friend bool RouteMouseToGraphicControl(TWinControl&, UINT, WPARAM, LPARAM);
};

// The topmost visible, enabled windowless child of Parent at a point of its
// client area; null when there is none.
TGraphicControl* GraphicChildAt(TWinControl& parent, POINT point);
// Paint-message helpers of TWinControl.
void PaintGraphicControls(TWinControl& parent, HDC dc);
// True when the message went to a graphic child under the mouse (or to the
// one that has the mouse captured).
bool RouteMouseToGraphicControl(TWinControl& parent, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kf
