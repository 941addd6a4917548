#pragma once
// The original setup sources: the data folder that holds the file named by
// the run's setup source marker (the product code at the start of the run),
// and the prompt that asks the user where they are when a maintenance run
// needs them.
#include "interpreter/ScriptRun.h"

#include <string>

namespace kf {

// The folder of Chosen that holds the setup sources: Chosen itself or its
// "data\" folder (trailing backslash); empty when neither does.
std::wstring SourcesIn(const TScriptRun& run, const std::wstring& chosen);

// Finds the original setup sources: in the folder the installed product's
// install ran from (its state file records it), else by asking the user
// until a folder holds them; true with the data folder moved there. Sources
// in a folder that fails CheckSourceFolder are not taken: the user is asked,
// the prompt saying why. A silent run asks nobody.
bool LocateSetupSources(const TScriptRun& run);

// Where a run that gave up looked for the sources, and why those it found
// were not read, for its error text.
std::wstring SourcesLookedFor(const TScriptRun& run);

}  // namespace kf
