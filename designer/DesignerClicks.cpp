// The designer's right-button clicks (selection and the context menu) and
// double clicks of any button.
#include "designer/FormDesigner.h"

namespace kf {

// The control under the pointer becomes the target of the context menu
// (selected when it is not yet), the form when no control is there.
bool TCustomFormDesigner::RightButtonDown(const MSG& msg) {
    buttonDown_ = msg.pt;
    rightClickTarget_ = nullptr;
    if (!InDesignArea(msg.hwnd)) return false;
    TCustomForm* form = DesignedForm();
    TControl* control = ControlAtMouse(msg.hwnd, msg.pt);
    if (IsDesignableControl(control)) {
        if (IsProtected(control)) return false;
        rightClickTarget_ = control;
        if (IndexOfSelected(control) < 0) {
            Select(control);
            DoSelectionChange();
        }
    } else if (msg.hwnd == form->Handle()) {
        rightClickTarget_ = form;
    }
    return true;
}

// Unless OnContextPopup handles it, the release pops the designer's menu up
// (after the release is done with: the popup is posted to the form).
bool TCustomFormDesigner::RightButtonUp(const MSG& msg) {
    TControl* target = std::exchange(rightClickTarget_, nullptr);
    if (!target) return InDesignArea(msg.hwnd);
    bool handled = false;
    OnContextPopup(this, handled);
    TCustomForm* form = DesignedForm();
    TControl* under = ControlAtMouse(msg.hwnd, msg.pt);
    if (!handled && popupMenu_ && IsDesignableControl(target) && (target == under || target == form)) {
        PostMessageW(form->Handle(), DesignerPopupMessage, 0, 0);
        return true;
    }
    return !(under && IsProtected(under));
}

void TCustomFormDesigner::PopupContextMenu() {
    if (!popupMenu_) return;
    EndMouseOperation();
    POINT at;
    GetCursorPos(&at);
    popupMenu_->Popup(at.x, at.y, DesignedForm()->Handle());
}

bool TCustomFormDesigner::InsideProtected(HWND window) const {
    HWND form = DesignedForm()->Handle();
    for (HWND w = window; w && w != form; w = GetParent(w))
        if (TWinControl* control = FindControlByHandle(w); control && IsProtected(control)) return true;
    return false;
}

// A double click where the button went down is the designer's (a left one
// on a control tells OnControlDblClick); the controls see none but those
// of protected controls.
bool TCustomFormDesigner::DoubleClick(const MSG& msg) {
    TControl* control = ControlAtMouse(msg.hwnd, msg.pt);
    if (msg.pt.x != buttonDown_.x || msg.pt.y != buttonDown_.y) return control != nullptr;
    if (IsDesignableControl(control) && !IsProtected(control)) {
        if (msg.message == WM_LBUTTONDBLCLK || msg.message == WM_NCLBUTTONDBLCLK) OnControlDblClick(this, control);
        return true;
    }
    HWND form = DesignedForm()->Handle();
    if (msg.hwnd != form && IsChild(form, msg.hwnd) && !InsideProtected(msg.hwnd)) return true;
    return control && control == SelectedControl();
}

}  // namespace kf
