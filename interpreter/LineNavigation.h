#pragma once
// How the command loop moves between lines besides the plain next line:
// the skips of a false condition and of an "Else", the include levels, and
// the navigation of a wizard loop.
#include "interpreter/ScriptRun.h"

namespace kf {

// To the next Else, Else If or End of the current If (a false condition).
void SkipToBranch(TScriptRun& run);
// To the End of the current If (after an Else).
void SkipToEnd(TScriptRun& run);
// Saves or restores the control-flow state when the next line lies in
// another include level.
void FollowIncludeLevel(TScriptRun& run);
// The next line of a wizard loop in its current direction. True when that
// is a "Display Dialog" line to dispatch; false when the loop was left (its
// "End" is fetched in the next pass).
bool NavigateWizardLoop(TScriptRun& run);

}  // namespace kf
