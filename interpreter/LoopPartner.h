#pragma once
// The partner line of a loop command: where a false "While" leaves its
// loop, where "Wend", "Next" and a repeating "Until" go back to, where
// "Break" and "Continue" jump. Nested loops of every kind are stepped over;
// "If" and the other commands are plain lines here.
#include "interpreter/ScriptRun.h"

namespace kf {

// Moves the run's ProgramCounter (and CurrentCommand) from the current
// command to its partner. The loop commands call it with Nested false.
// Raises EEngineError when the partner is missing (a search that would run
// past the first or last line, or "Break"/"Continue" with no open loop).
void FindLoopPartner(TScriptRun& run, bool toOpening, bool nested);

}  // namespace kf
