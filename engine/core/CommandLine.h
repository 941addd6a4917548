#pragma once
// The arguments of the process's command line, split by the rules the
// engine has always used: runs of characters 1 to 32 separate arguments, a
// double quote starts a stretch up to the next one (quotes dropped, spaces
// kept), an empty pair of quotes where an argument would begin is skipped,
// and there is no escape character.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// Every argument of a command line, the program name first.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
// Index 0: the running executable's full path; then the arguments after the
// program name; empty beyond the last.
std::wstring CommandLineParam(size_t index);

}  // namespace kf
