#pragma once
// A patch build (the support folder holds the setup's ".msp") starts from
// the state of the installed product it patches: its revision code, its
// state file, its installed size and its deferred command list.
#include "interpreter/ScriptRun.h"

namespace kf {

bool IsPatchPackagePresent(const TScriptRun& run);
// Errors of the state file pass to the caller; the revision code is the
// run's own again afterwards in every case.
void PreparePatchBuild(const TScriptRun& run);

}  // namespace kf
