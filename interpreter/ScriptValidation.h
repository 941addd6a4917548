#pragma once
// Validation of a compiled script before its first line runs: block
// nesting, Break and Continue placement, labels, the parameters commands
// require, expression syntax, variables read before any line defines them,
// and wizard loops that hold only dialogs. The first failing check decides.
//
// The defined names live in the process-wide variable store while the
// validation runs (it starts by clearing the store); the run set-up clears
// it again afterwards.
#include "interpreter/ScriptRun.h"

#include <string>

namespace kf {

inline constexpr int kScriptValid = -1;
inline constexpr int kUnbalancedBlocks = 2147483644;

// kScriptValid, the 0-based index of the offending line, or
// kUnbalancedBlocks when the block counts do not balance; Message says why
// ("Script compiled successfully" for a valid script). Fills the run's
// LabelIndex with the upper-cased label names and its ActionLineStates with
// one entry per line. An EConvertError of an expression check (an integer
// operand beyond 32 bits) reaches the caller.
int TryCompileScript(TScriptRun& run, std::wstring& message);

}  // namespace kf
