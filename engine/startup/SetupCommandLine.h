#pragma once
// The setup's command line: switches, NAME=VALUE and NAME:VALUE overrides,
// and the raw tail after the program's own name. Parsing is pure; the main
// block applies the result to the process-wide start-up values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The switch the resume entry puts on the command line of the setup's copy
// that the run made for it in the product cache: that run started from a
// copy the engine made, and the copy's folder may go with it.
inline constexpr std::wstring_view kResumedCopySwitch = L"/resumedcopy";

struct TCommandLineOptions {
    bool Silent = false;      // "s" or "qn" after "/" or "-"
    bool UpdateMode = false;  // "update" or "updatesetup": no splash, no start-up window
    bool ResumedCopy = false;  // kResumedCopySwitch
    // Value switches, lower-cased, without their three-character prefix;
    // the first matching argument wins.
    std::wstring TraceFile;    // "/l=" or "-l="
    std::wstring GpoValue;     // "/g="
    std::wstring SfxValue;     // "/m="
    std::wstring PatchSource;  // "/p=" or "-p="
    // Pairs: upper-cased name (even positions), value (odd positions).
    std::vector<std::wstring> Overrides;    // NAME=VALUE
    std::vector<std::wstring> OverridesEx;  // NAME:VALUE
};

// Arguments 1 to n as the system splits them (quotes removed; no program name).
TCommandLineOptions ParseCommandLineArguments(const std::vector<std::wstring>& arguments);

// The raw command line without the program's own name: a quoted name loses
// its quotes and the one character after them, an unquoted name everything
// up to and including the first space.
std::wstring CommandLineTail(std::wstring_view rawCommandLine);

// An argument with a value as a resume command keeps it where other users
// may read it: "/sealed=" and the argument, as written, sealed for the user
// who runs the setup. Nothing when the system refuses to seal it.
std::optional<std::wstring> SealedArgument(std::wstring_view argument);
// The command line with each sealed argument as it was written (a line
// stored before every value was sealed holds clear ones beside them); one
// that this user cannot open stays as it is, and AllOpened is then false.
std::wstring OpenSealedArguments(std::wstring_view commandLine, bool& allOpened);

}  // namespace kf
