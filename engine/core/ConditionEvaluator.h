#pragma once
// Small boolean expressions of scripts: comparisons of double-quoted
// operands, parentheses, and the words "and" and "or" applied strictly from
// left to right. Numbers compare as numbers when both operands are integer
// texts, everything else as case-sensitive texts. No state; any thread.
#include <string>
#include <string_view>

namespace kf {

// "TRUE", "FALSE" or "ERROR". Two integer operands outside the signed 32-bit
// range raise EConvertError.
std::wstring EvaluateCondition(std::wstring_view condition);

// Syntax check of an unexpanded expression: every "$" reads as a double
// quote, so a reference "$NAME$" stands for a quoted operand.
bool CheckConditionSyntax(std::wstring_view expression);

}  // namespace kf
