#pragma once
// The parameters that hold a password, by command. Each is a secret from
// the moment its line runs, before the command reads anything else: an
// error before the command reached the password, or an operation queued
// until "Apply Changes", would otherwise leave it in clear in every trace
// line, prompt and error text written meanwhile that names its variable.
#include "interpreter/ScriptRun.h"

namespace kf {

// Makes the line's password parameters, expanded as its command reads
// them, secrets (SecretValues.h).
void TakePasswordParameters(const TScriptRun& run);

}  // namespace kf
