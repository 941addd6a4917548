#pragma once
// Shell browsing controls that dialog files may name: the folder tree
// (TPTShellTree), the items of one folder (TPTShellList) and a drop-down of
// places (TPTShellCombo), linked through their TPTShellLocator places.
#include "controls/ShellCombo.h"
#include "controls/ShellList.h"
#include "controls/ShellLocator.h"
#include "controls/ShellTree.h"

namespace kf {

// Messages a shell tree or list posts to itself: its watched folder changed;
// fill the view once the messages queued before have run.
inline constexpr UINT FolderChangedMessage = WM_USER + 101;
inline constexpr UINT DeferredFillMessage = WM_USER + 103;

void RegisterShellControlClasses();

// The wheel over a shell tree or list: another shell control under the
// pointer takes it; else Self scrolls on Bar, a notch at a time.
void ShellMouseWheel(TWinControl& self, int bar, WPARAM wParam, LPARAM lParam);

}  // namespace kf
