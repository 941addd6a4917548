#pragma once
// The HTTP client's encoder of bytes as 6-bit groups: one uuencode line, or
// base64 (the form of Basic credentials).
#include <string>
#include <string_view>

namespace kf {

// Mode 0: a uuencode line, its length character ((length & 63) + 32, "`"
// for 0) first, each 6-bit value written "`" for 0 and "!" to "_" for 1 to
// 63; modes 1 and 2: base64 with "=" padding to a multiple of 4; any other
// mode: the bare 6-bit values, one a character. The last group is filled up
// with zero bits.
std::string EncodeBlock(int mode, std::string_view data);
// EncodeBlock of Text in the system's ANSI code page.
std::string EncodeText(int mode, std::wstring_view text);

}  // namespace kf
