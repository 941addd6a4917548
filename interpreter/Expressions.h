#pragma once
// Expressions and conditions of script lines: the condition of "If",
// "Else If", "While" and "Until", and the expression of "Evaluate
// Expression".
#include <string>
#include <string_view>

namespace kf {

// Every reference to a known variable replaced by its (expanded) value as
// one quoted operand, inner double quotes doubled: a value, whatever text a
// user typed into it, never changes the expression around it. References
// to unknown names stay as written.
std::wstring ExpandExpressionOperands(std::wstring_view expression);

// "TRUE", "FALSE" or "ERROR" of the expression after ExpandExpressionOperands.
std::wstring EvaluateExpression(std::wstring_view expression);

// The condition of a line: Left names a variable (with or without "$"
// marks) unless the operator is "5", Right is a text with references,
// Negate inverts the answer. Operators: "0" equal, "1" contains, "2"
// greater, "3" less, "4" begins with (texts without regard to case,
// integer texts as numbers), "5" Left is an expression, "6" Left's version
// is greater; an empty one is "0". Any other raises EEngineError.
bool EvaluateLineCondition(std::wstring_view left, std::wstring_view op, std::wstring_view right, bool negate);

}  // namespace kf
