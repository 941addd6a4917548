#pragma once
// The values the command loop renews before every line: a new cache root
// from "OVERRIDECACHE", "DATE" and "TIME" in the script's formats, the
// translations of a newly chosen "LANGUAGE", and the engine cache
// variables.
#include "interpreter/ScriptRun.h"

#include <string>

namespace kf {

void RefreshLoopVariables(TScriptRun& run);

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
