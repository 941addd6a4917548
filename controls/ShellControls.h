#pragma once
// Shell browsing controls that dialog files may name: the folder tree
// (TPTShellTree), the items of one folder (TPTShellList) and a drop-down of
// places (TPTShellCombo), linked through their TPTShellLocator places.
#include "controls/ShellCombo.h"
#include "controls/ShellList.h"
#include "controls/ShellLocator.h"
#include "controls/ShellTree.h"

namespace kf {

void RegisterShellControlClasses();

// The wheel over a shell tree or list: another shell control under the
// pointer takes it; else Self scrolls on Bar, a notch at a time.
void ShellMouseWheel(TWinControl& self, int bar, WPARAM wParam, LPARAM lParam);

}  // namespace kf
