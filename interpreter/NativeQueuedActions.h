#pragma once
// The hand-over of install commands to the native engine: the current line
// runs at once or is queued until "Apply Changes" ("DELAYUNTIL_APPLYCHANGES"),
// the queued block runs when "Apply Changes" installs, and a failed run is
// rolled back when rollback is enabled.
#include "interpreter/ScriptRun.h"

namespace kf {

// True when the script goes on; false when it is to end (no source for a
// payload-carrying command, or a run cancelled with "ABORTONERROR" true).
bool RunNativeCommand(const TScriptRun& run);
// Runs the queued operations, after their sources were found when one of
// them reads the payload (AcquireNativeSource); true on success.
bool RunNativeDelayedInstall(const TScriptRun& run);
// Makes the native engine's source file reachable before a payload-carrying
// command runs at once: in a maintenance run whose data folder lacks it the
// setup sources are looked for where the install ran from, then the user
// is asked. False (with "LASTERROR" set) when an on-demand extraction
// failed; a maintenance run that gave up on its sources raises EEngineError
// (with "LASTERROR" set), which ends the run as a failure.
bool AcquireNativeSource(const TScriptRun& run);
// Whether an operation that ran at once failed in this run (a vital file
// that could not be installed): "Apply Changes" then completes nothing.
bool NativeOperationFailed();
void ResetNativeOperationFailed();

}  // namespace kf
