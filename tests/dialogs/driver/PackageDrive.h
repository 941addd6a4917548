#pragma once
// A test's steps run against a setup package started as a child process
// (the demo's own driver has no test framework, so this lives apart).
#include "tests/dialogs/driver/WizardDriver.h"

#include <windows.h>

#include <functional>

namespace kf::test {

// Runs Steps against a started setup; a step that fails names the windows
// the setup shows and ends it, so that the test never waits for a window
// nobody answers. The setup's exit code.
DWORD Drive(PROCESS_INFORMATION process, const std::function<void(const TWizardDriver&)>& steps);

}  // namespace kf::test
