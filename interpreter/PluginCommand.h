#pragma once
// The plug-in command of the current line: finds the line's plug-in library
// (in the support folder, or in its media block, which may have to be
// located on the original setup sources), runs it through the plug-in
// runner and applies the variables it returns.
#include "interpreter/ScriptRun.h"

namespace kf {

// A library that comes from a downloaded block or from a folder the user
// picked runs only when it carries the signer the build names (if it names
// one). A plug-in that fails (or is refused) applies nothing and, with
// "ABORTONERROR" true, raises "General setup failure". A missing library
// skips the line after telling the user (unless silent).
void RunPluginCommand(TScriptRun& run);

}  // namespace kf
