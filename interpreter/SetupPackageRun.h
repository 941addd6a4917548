#pragma once
// "Apply Changes" with the native engine off: Windows Installer installs or
// removes the setup's package (the ".msi" of the setup's base name beside
// the setup), given the commands the script recorded for it.
#include "interpreter/ScriptRun.h"

#include <string>

namespace kf {

// One of the runner's results (kMsiRunSucceeded, ...); ErrorText says why a
// run failed. The package runs from a copy in Folder (trailing backslash):
// an install's is the product cache folder, which Windows Installer then
// keeps as the product's source.
int RunSetupPackage(TScriptRun& run, bool install, const std::wstring& folder, std::wstring& errorText);
// "Apply Patch": the setup's patch (the ".msp" of the setup's base name in
// the folder the setup runs from) applied to the installed product.
int RunSetupPatch(TScriptRun& run, std::wstring& errorText);

}  // namespace kf
