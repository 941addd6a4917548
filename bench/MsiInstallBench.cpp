// Installs ("install") or removes ("remove") a Windows Installer package
// through the engine's runner, as "Apply Changes" does with the native
// engine off, for bench/msi_install.sh. The package gets InstallDir as its
// "INSTALLDIR" through the engine's recorded properties, and "ALLUSERS" what
// a setup's start gives it (true for an administrator): the runner then asks
// for the same install context as msiexec following the package. The
// product code comes as an argument, as a setup has it from its script.
// Exit code 0 on success.
#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/ScriptVariables.h"
#include "engine/records/ProductCache.h"
#include "workers/MsiThread.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    using namespace kf;
    if (argc != 6) {
        std::fwprintf(stderr, L"usage: msi_install_bench install|remove PACKAGE INSTALLDIR DATADIR PRODUCTCODE\n");
        return 2;
    }
    SetSilent(true);
    GlobalVariables();
    SetScriptVariable(L"ALLUSERS", BoolToText(IsNtAdministrator()), L"Pre-Initialization");
    TMsiRunRequest request;
    request.PackagePath = argv[2];
    request.ProductCode = argv[5];
    request.Install = std::wstring(argv[1]) == L"install";
    request.DataDir = argv[4];
    request.Variables = ToCommaText({L"SILENT", L"TRUE"});
    Engine().Script.ProductCode = request.ProductCode;
    AddMsiStringPair(L"INSTALLDIR", argv[3]);
    std::wstring error;
    const int code = RunMsiThreadAndWait(request, error);
    if (code != kMsiRunSucceeded) std::fwprintf(stderr, L"failed (%d): %ls\n", code, error.c_str());
    return code == kMsiRunSucceeded ? 0 : 1;
}
