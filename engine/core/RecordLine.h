#pragma once
// One line of the engine's own record files (the undo record, the state
// file, the lists kept beside them). A recorded value may hold any text:
// line ends, a NUL, half of a surrogate pair (which UTF-8 cannot carry) or
// a byte-order mark where a reader would skip it. Such a line is written
// escaped behind a mark no plain line starts with; every other line is
// written as it is, so a record written by an older build reads as it did.
#include <string>
#include <string_view>

namespace kf {

// U+FDD0, a noncharacter: text exchanged between programs never holds one.
inline constexpr wchar_t kRecordLineMark = L'\xFDD0';

// The text as one line: unchanged when it holds nothing a line cannot,
// else the mark followed by the text with every unit a line cannot hold
// (and "%") written as "%" and four hexadecimal digits.
std::wstring EncodeRecordLine(std::wstring_view text);
// The text of a line EncodeRecordLine wrote, or of any other line as it
// stands: a line an older build wrote of a value that began with the mark
// reads as it was written, unless it is one EncodeRecordLine writes too
// (the mark, and the text of such a line, escaped as it escapes it).
std::wstring DecodeRecordLine(std::wstring_view line);

}  // namespace kf
