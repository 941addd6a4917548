#include "controls/ShellControls.h"

#include <windowsx.h>

#include "ui/ClassRegistry.h"

namespace kf {

void RegisterShellControlClasses() {
    RegisterClasses({&TPTShellTree::StaticClassInfo(), &TPTShellList::StaticClassInfo(),
                     &TPTShellCombo::StaticClassInfo()});
}

void ShellMouseWheel(TWinControl& self, int bar, WPARAM wParam, LPARAM lParam) {
    const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    TWinControl* under = TWinControl::FindControl(WindowFromPoint(screen));
    if (under && under != &self && (dynamic_cast<TPTShellTree*>(under) || dynamic_cast<TPTShellList*>(under))) {
        SendMessageW(under->Handle(), WM_MOUSEWHEEL, wParam, lParam);
        return;
    }
    const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
    // A positive delta turns the wheel away from the user: up or left.
    for (int i = 0; i < std::abs(notches); ++i)
        WheelScroll(self.Handle(), bar, notches < 0 ? SB_LINEDOWN : SB_LINEUP, notches < 0 ? SB_PAGEDOWN : SB_PAGEUP);
}

}  // namespace kf
