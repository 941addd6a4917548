#pragma once
// The variables every run starts with: engine settings, facts of the
// system and the command line, the product's texts.
#include "interpreter/ScriptInterpreter.h"
#include "interpreter/ScriptRun.h"

namespace kf {

// Sets them with the context "Initialization", so that values protected by
// the command line stay.
void PublishPredefinedVariables(const TScriptRun& run, const TScriptRunInputs& inputs);

}  // namespace kf
