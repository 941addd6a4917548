// The design state of the designed form's controls: while the designer is
// active they are marked as designed (csDesigning) and shown and enabled
// whatever their Visible and Enabled say, so that every one can be edited.
#include "designer/FormDesigner.h"

namespace kf {

namespace {

bool IsRuntimeBehaviour(TEditBehaviour b) {
    return b == TEditBehaviour::ebDefaultRuntime || b == TEditBehaviour::ebTransparentRuntime ||
           b == TEditBehaviour::ebLockedRuntime;
}

// Marks Control and its child controls; answers whether Control's own
// mark changed.
bool MarkDesigning(TControl& control, bool designing) {
    bool changed = control.InState(csDesigning) != designing;
    control.SetDesigning(designing);
    if (auto* windowed = dynamic_cast<TWinControl*>(&control))
        for (int i = 0; i < windowed->ControlCount(); ++i) MarkDesigning(*windowed->Controls(i), designing);
    return changed;
}

// A designed window shows and takes input; afterwards it is as its
// properties say.
void ShowDesigned(TControl& control, bool designing) {
    auto* windowed = dynamic_cast<TWinControl*>(&control);
    if (!windowed || !windowed->Parent()) return;
    HWND window = windowed->Handle();
    ShowWindow(window, designing || control.Visible() ? SW_SHOWNA : SW_HIDE);
    EnableWindow(window, designing || control.Enabled());
}

}  // namespace

// Marks every control of the form that the designer edits (not those with
// a run-time edit behaviour, nor protected ones); answers whether any
// mark changed.
bool TCustomFormDesigner::MarkDesignedControls(bool designing) {
    TCustomForm* form = DesignedForm();
    bool changed = false;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(form->Components(i));
        if (!control || dynamic_cast<TCustomForm*>(control) || IsRuntimeBehaviour(GetEditBehaviour(control)) ||
            IsProtected(control))
            continue;
        if (MarkDesigning(*control, designing)) {
            changed = true;
            control->Invalidate();
        }
    }
    return changed;
}

void TCustomFormDesigner::SetDesignState(bool designing) {
    TCustomForm* form = DesignedForm();
    if (!form || !form->HandleAllocated() || form->InState(csDestroying)) return;
    MarkDesignedControls(designing);
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(form->Components(i)); control && control->InState(csDesigning) == designing)
            ShowDesigned(*control, designing);
    form->AlignControls();
}

// Only while no mouse operation runs.
void TCustomFormDesigner::DesignerIdle() {
    TCustomForm* form = DesignedForm();
    if (!active_ || !form || form->InState(csDestroying) || operation_ != TMouseOperation::None) return;
    if (MarkDesignedControls(true)) {
        form->Invalidate();
        DrawSelectionMarkers();
    }
    AddMissingContainers();
    HWND focus = GetFocus();
    TWinControl* focused = focus ? FindControlByHandle(focus) : nullptr;
    if (!focused || !IsProtected(focused)) ClearFocusedControl();
}

}  // namespace kf
