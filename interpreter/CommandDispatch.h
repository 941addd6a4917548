#pragma once
// Which handler runs a script line: a plug-in command first (its name
// compared without regard to case with the compiled script's plug-in
// list), then the built-in names, exactly and with regard to case. A name
// that no handler claims does nothing.
#include "interpreter/ScriptRun.h"

namespace kf {

void DispatchCommand(TScriptRun& run);

}  // namespace kf
