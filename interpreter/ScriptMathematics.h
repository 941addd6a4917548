#pragma once
// The arithmetic of "Mathematics": integer, floating-point, bitwise,
// character and pseudo-random operations on two operand texts.
#include "interpreter/ScriptRun.h"

#include <optional>
#include <string>

namespace kf {

// The result text of operation Op (a decimal number) on the expanded
// operands A and B; empty when anything fails (an operand or operation
// that is no number, division by zero, an overflow, no character for
// operation 11). The pseudo-random operations keep their state in Run.
// A finite number with "." as the decimal separator, the whole (trimmed)
// text used; none otherwise.
std::optional<double> TextToReal(const std::wstring& text);

std::wstring Calculate(TScriptRun& run, const std::wstring& a, const std::wstring& b, const std::wstring& op) noexcept;

}  // namespace kf
