#pragma once
// Wide-text helpers of the shell browsing controls that the engine's text
// unit does not carry: UTF-7 column captions and the shell's own
// one-character comparison without regard to case.
#include <string>
#include <string_view>

namespace kf {

// Decodes UTF-7 (RFC 2152); each character's low byte is taken as the byte.
std::wstring Utf7ToWide(std::wstring_view text);

// The system's case-insensitive comparison of one character (ChrCmpIW),
// which folds letters beyond ASCII too.
bool WideCharsEqualNoCase(wchar_t a, wchar_t b);

}  // namespace kf
