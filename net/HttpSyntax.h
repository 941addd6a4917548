#pragma once
// The parts of an HTTP answer that are read strictly, by the client and by
// the proxy tunnel alike: the status line, the byte range of a partial
// answer and a date. What does not match is no answer to read on from.
#include <cstdint>
#include <string_view>

namespace kf {

// The status of "HTTP/1.0" or "HTTP/1.1", a blank, three digits (100 to
// 599) and the end of the line or a blank before the reason; -1 for any
// other line.
int StatusLineCode(std::string_view line);

// "bytes First-Last/Total" ("*" for an unknown total: Total -1).
struct TContentRange {
    int64_t First = 0, Last = 0, Total = -1;
};
bool ParseContentRange(std::wstring_view value, TContentRange& range);

// A date in the one form a server sends ("Sun, 06 Nov 1994 08:49:37 GMT"),
// as seconds since 1 January 1970; false for any other text.
bool ParseHttpDate(std::wstring_view value, int64_t& seconds);

}  // namespace kf
