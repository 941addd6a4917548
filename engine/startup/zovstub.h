#pragma once
// The main block: the road of one setup process from entry to exit. It
// reads the command line, creates the support folder, copies out and reads
// the compiled script appended to the executable, loads the language file,
// extracts the payload, preloads the dialog pages, runs the script and
// cleans up; the result is the process exit code.
#include "engine/startup/StartupServices.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kf {

// Exit codes of the start-up.
enum : int {
    kExitRuntimeError = 11,   // an error raised during start-up or the script run
    kExitNoScript = 13,       // nothing appended to the executable
    kExitNoPayload = 14,      // the ".res" archive is missing
    kExitPayloadFailed = 15,  // the ".res" archive could not be extracted
};

struct TMainBlockInput {
    std::wstring ExePath;                 // the executable's full path
    uint32_t StubSize = 0;                // where its appended data begins
    std::wstring RawCommandLine;          // as GetCommandLineW gives it
    std::vector<std::wstring> Arguments;  // arguments 1 to n, quotes removed
};

int RunMainBlock(const TMainBlockInput& input, TStartupServices& services);

}  // namespace kf
