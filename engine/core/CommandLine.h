#pragma once
// The arguments of the process's command line, split by the rules the
// engine has always used: runs of characters 1 to 32 separate arguments, a
// double quote starts a stretch up to the next one (quotes dropped, spaces
// kept), an empty pair of quotes where an argument would begin is skipped,
// and there is no escape character.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// Every argument of a command line, the program name first.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
// The command line with each argument replaced by what Replace gives for it
// (called with the argument as written, quotes included, and as split); the
// separators between the arguments stay as they are.
std::wstring ReplaceArguments(std::wstring_view commandLine,
                              const std::function<std::wstring(std::wstring_view, const std::wstring&)>& replace);
// Index 0: the running executable's full path; then the arguments after the
// program name; empty beyond the last.
std::wstring CommandLineParam(size_t index);

}  // namespace kf
