#pragma once
// Facts of the running setup that the interpreter reads from the system:
// its executable, whole files, and the uninstall entry of the installed
// product.
#include <windows.h>

#include <string>
#include <vector>

namespace kf {

std::wstring ExecutablePath();

// The whole file; EEngineError when it cannot be read (or passes 1 GB).
std::string ReadFileBytes(const std::wstring& path);

// The program of the uninstall entry named after "TITLE" (its
// "UninstallString" without quotes and arguments), under HKEY_LOCAL_MACHINE
// when "ALLUSERS" reads true, else HKEY_CURRENT_USER. Empty on any error.
std::wstring InstalledUninstallProgram();
// The same from the given root only.
std::wstring UninstallProgramUnder(HKEY root);

}  // namespace kf
