#pragma once
// The arguments of the process's command line, split by the rules the
// engine has always used: runs of characters 1 to 32 separate arguments, a
// double quote starts a stretch up to the next one (quotes dropped, spaces
// kept), an empty pair of quotes where an argument would begin is skipped,
// and there is no escape character.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kf {

// Every argument of a command line, the program name first.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
// The command line with each argument replaced by what Replace gives for it
// (called with the argument as written, quotes included, and as split); the
// separators between the arguments stay as they are.
std::wstring ReplaceArguments(std::wstring_view commandLine,
                              const std::function<std::wstring(std::wstring_view, const std::wstring&)>& replace);
// The command line with each argument that carries a value (NAME=VALUE,
// NAME:VALUE, a value switch such as -l=FILE) as Replace gives it (called as
// for ReplaceArguments), the others as written.
std::wstring ReplaceValueArguments(std::wstring_view commandLine,
                                   const std::function<std::wstring(std::wstring_view, const std::wstring&)>& replace);
// The arguments that carry a value, as name and value pairs (NAME and VALUE
// of NAME=VALUE).
std::vector<std::pair<std::wstring, std::wstring>> ValueArguments(std::wstring_view commandLine);

// What stands for a secret value wherever one would be written.
inline constexpr std::wstring_view kMaskedValue = L"********";
// The command line as every place that writes it for others to read (the
// trace, a log) writes it: each value masked after its name, bare switches
// as written. A name does not tell whether its value is a secret.
std::wstring MaskedCommandLine(std::wstring_view commandLine);

// Index 0: the running executable's full path; then the arguments after the
// program name; empty beyond the last.
std::wstring CommandLineParam(size_t index);

}  // namespace kf
