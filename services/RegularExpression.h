#pragma once
// Regular expressions (PCRE2 syntax) over the engine's UTF-16 texts. A
// match runs under limits of text length, backtracking steps and memory, so
// that a hostile pattern or text ends in an error instead of holding the
// setup.
#include <string>
#include <string_view>

namespace kf {

struct TRegexMatch {
    bool Matched = false;
    std::wstring Error;  // empty when the pattern compiled and the match ran
};

// The longest text that is matched, in UTF-16 units.
constexpr size_t kMaxRegexText = 1 << 20;

// Whether Pattern matches somewhere in Text; pattern errors and exceeded
// limits come back in Error.
TRegexMatch MatchRegularExpression(std::wstring_view text, std::wstring_view pattern, bool ignoreCase);

}  // namespace kf
