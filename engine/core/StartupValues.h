#pragma once
// The start-up values the main block takes from the command line and the
// package, kept for the run set-up, the plug-in commands and "Apply
// Changes". The silent flag and the overrides live with the script
// variables (ScriptVariables.h), the trace file name with the trace log,
// the support folder with the engine values (EngineValues.h).
#include <string>

namespace kf {

struct TStartupValues {
    std::wstring CommandLineTail;      // the raw command line after the program's name
    std::wstring GpoValue;             // "/g=", lower-cased
    std::wstring SfxValue;             // "/m=", lower-cased
    std::wstring PatchSourceOverride;  // "/p=", lower-cased
    bool UpdateMode = false;           // "update"/"updatesetup": no splash or start-up window
    bool ResumedCopy = false;          // "/resumedcopy": the resume entry started the copy it names
    std::wstring TempDir;              // the user's temporary folder, trailing backslash
    std::wstring DataDir;              // executable folder + "data\"
    std::wstring SourceDataDir;        // the same; a web build moves DataDir only
    std::wstring InstalledDataDir;     // the data folder the installed product's install ran from (its state file)
    bool LoaderCloaked = false;        // "#CLOAK_DIALOG_LOADER#" reads "TRUE"
    bool SingleInstanceHeld = false;   // another run of the product holds the lock
    bool ProductRemoved = false;       // "Apply Changes" removed the installed product
    bool ProductLeft = false;          // the run installed or changed what later runs read
    int ExitCode = 0;                  // "Terminate with Exit Code" sets it
};

TStartupValues& Startup();

}  // namespace kf
