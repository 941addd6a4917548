#pragma once
// The end of a run, whichever way it ends: the normal exit after the last
// line or a terminating command, the runtime-error exit, and ExitScript,
// which releases what the run holds.
#include "interpreter/ScriptRun.h"

#include <string>

namespace kf {

// Releases the single-instance lock, the text file "Read from Text File"
// keeps open, the dialog pages and the web media declaration.
void ExitScript(TScriptRun& run);

// The normal exit: its trace lines around ExitScript.
void RunExitPart(TScriptRun& run);

// An error ended the run: unless silent, the runtime-error box names the
// failing line's source file and line number; then ExitScript. A run whose
// script set no exit code ends with 11.
void HandleRuntimeError(TScriptRun& run, const std::wstring& message);

inline constexpr int kRuntimeErrorExitCode = 11;

// The process exit code of a run that ended: 11 after a rollback that
// failed; else the script's, or, when it set none, 11 for a run that was
// cancelled or rolled back (its product is not installed as asked) and 0
// otherwise.
int FinalExitCode(const TScriptRun& run);

}  // namespace kf
