#pragma once
// The command loop: each pass keeps the windows alive, refreshes the
// engine's values from script variables, skips what a false condition or an
// "Else" leaves out, follows the include levels and the wizard navigation,
// fetches the next line and dispatches it.
#include "interpreter/ScriptRun.h"

namespace kf {

// Runs passes while the loop test allows (lines left and no handler asked
// to leave). Errors of the handlers pass to the caller.
void RunCommandLoop(TScriptRun& run);

// One pass.
void RunLoopPass(TScriptRun& run);

}  // namespace kf
