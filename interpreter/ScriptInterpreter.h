#pragma once
// The interpreter's entry: runs the compiled script from its set-up to its
// end on the calling (main) thread.
#include "engine/core/CompiledScript.h"
#include "engine/core/TextList.h"

#include <string>
#include <string_view>

namespace kf {

// What the main block knows from the command line and the system.
struct TScriptRunInputs {
    std::wstring CommandLineTail;  // everything after the program name
    std::wstring SfxValue;         // "/m=", empty when not given
    std::wstring GpoValue;         // "/g=", empty when not given
    std::wstring TempDir;          // with a trailing backslash
};

struct TScriptRunResult {
    // What "Terminate with Exit Code" set, 0 by default; 11 when a runtime
    // error ended a run that had set none, or it was cancelled or rolled back.
    int ExitCode = 0;
    // Another run of the product holds the single-instance lock: no line ran.
    bool SingleInstanceHeld = false;
};

inline constexpr unsigned kInvalidScriptExitCode = 314;

// The session's name of the single-instance lock of a build.
std::wstring InstanceLockName(std::wstring_view revisionCode);

// Validates and runs the script. Returns when the run ended normally, by a
// runtime error, by a cancelled language choice or at a held single-
// instance lock. A script that fails validation ends the process with
// kInvalidScriptExitCode (the reason is written to the trace file). Errors
// before the run is guarded (steps before the first trace line "<vryn>")
// pass to the caller.
TScriptRunResult ExecuteScript(const ScriptLists& lists, const ListSet& parameters, const std::wstring& packagePath,
                               const TScriptRunInputs& inputs);

}  // namespace kf
