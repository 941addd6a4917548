#include "dialogs/Transition.h"

#include "controls/Composition.h"
#include "controls/Win11Forms.h"
#include "ui/Form.h"

namespace kf {

bool IsCompositionEnabled() { return Composition().WindowsMajorVersion() > 5 && Composition().CompositionEnabled(); }

void SetWindowTransitions(HWND window, DWORD value) {
    if (!IsCompositionEnabled()) return;
    // A system that refuses the attribute just animates as it likes.
    Composition().SetWindowAttribute(window, kTransitionsForceDisabledAttribute, &value, sizeof value);
}

void DisableFormTransitions(HWND window) { SetWindowTransitions(window, 1); }
void EnableFormTransitions(HWND window) { SetWindowTransitions(window, 0); }

void ShowFormNoActivate(TCustomForm& form, bool visible) {
    constexpr UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW |
                           SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
    if (visible) SetWindowPos(form.Handle(), nullptr, 0, 0, 0, 0, flags);
    // The window control's own visibility: the form's would activate it.
    form.TWinControl::SetVisible(visible);
}

void HideGlassCaption(Win11Forms::TForm& form) {
    const auto& glass = form.GlassFrame();
    if (!glass.Enabled() || (glass.Top() < 1 && !glass.SheetOfGlass()) || !form.HandleAllocated() ||
        !Composition().ThemeActive())
        return;
    const DWORD options[2] = {kNoCaptionTextOrIcon, kNoCaptionTextOrIcon};  // flags, mask
    Composition().SetWindowThemeAttribute(form.Handle(), kNonClientThemeAttribute, options, sizeof options);
}

}  // namespace kf
