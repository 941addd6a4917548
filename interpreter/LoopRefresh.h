#pragma once
// The values the command loop renews before every line: a new cache root
// from "OVERRIDECACHE", "DATE" and "TIME" in the script's formats, the
// translations of a newly chosen "LANGUAGE", and the engine cache
// variables. Each is worked out again only when what it is made of may
// have changed: VariablesChanged says that a variable the loop watches was
// written since the last pass.
#include "interpreter/ScriptRun.h"

#include <string>

namespace kf {

// False when the renewal changed variables that earlier duties of the pass
// read (a new cache root reran the bootstrap): the next pass renews all.
bool RefreshLoopVariables(TScriptRun& run, bool variablesChanged);
// The variables read or written by the loop's per-pass duties.
void WatchLoopVariables();

// The process's date and time formats, with "/" and ":" standing for the
// separators (the run set-up publishes them as variables).
struct TDateTimeFormats {
    std::wstring ShortDate;
    std::wstring LongTime;
    std::wstring DateSeparator;
    std::wstring TimeSeparator;
};
const TDateTimeFormats& ProcessDateTimeFormats();
// Today's date and the current time written in the given formats.
std::wstring FormatScriptDate(const std::wstring& format, wchar_t separator);
std::wstring FormatScriptTime(const std::wstring& format, wchar_t separator);

}  // namespace kf
