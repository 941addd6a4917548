#pragma once
// Which handler runs a script line: a plug-in command first (its name
// compared without regard to case with the compiled script's plug-in
// list), then the built-in names, exactly and with regard to case. A name
// that no handler claims does nothing but a line in the trace file.
#include "interpreter/ScriptRun.h"

#include <string_view>
#include <vector>

namespace kf {

void DispatchCommand(TScriptRun& run);

// Every command name of the engine: the dispatched ones and those the
// command loop and the validation handle themselves ("End", "Else",
// "Label", "Halt Compilation").
std::vector<std::wstring_view> EngineCommandNames();

}  // namespace kf
