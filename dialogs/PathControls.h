#pragma once
// Path-bound controls on pages: edits and file, folder, drive and shell
// controls that show a path from a script variable and report the path
// the user chooses.
#include <string>

namespace kf {

class TComponent;
class TPoolTemplate;

// Shows Path in a path-bound control: an edit's text, or the file, folder,
// drive or shell place when it exists. Other controls stay as they are.
void ShowPathInControl(TComponent& component, const std::wstring& path);

// A file, folder, drive or shell control before its page shows: its
// handlers, the place its bound variable names, and with Tag 1 the target
// folder (or its nearest existing parent). False for other controls.
bool PreparePathControl(TPoolTemplate& page, TComponent& component);
// Clears the handlers that preparation attached; false for other controls.
bool DetachPathControl(TComponent& component);

}  // namespace kf
