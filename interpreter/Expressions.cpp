#include "interpreter/Expressions.h"

#include "engine/core/ConditionEvaluator.h"
#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/VersionText.h"
#include "interpreter/CommandParams.h"

namespace kf {

namespace {

std::wstring QuotedOperand(std::wstring_view value) { return L'"' + ReplaceAll(value, L"\"", L"\"\"") + L'"'; }

// Sign of the comparison: as numbers when both are integer texts, else as
// upper-cased texts.
int Compare(const std::wstring& a, const std::wstring& b) {
    long long x = 0, y = 0;
    if (TryTextToInt(a, x) && TryTextToInt(b, y)) return x < y ? -1 : x > y ? 1 : 0;
    return UpperCase(a).compare(UpperCase(b));
}

enum class TOperator { Equal, Contains, Greater, Less, StartsWith, Expression, VersionGreater };

// An empty operator is the default, equal. Any other that is not 0 to 6
// is the author's mistake: a condition that silently failed would take a
// branch the author never meant.
TOperator OperatorOf(std::wstring_view op) {
    long long number = 0;
    if (op.empty()) return TOperator::Equal;
    if (!TryTextToInt(op, number) || number < 0 || number > 6)
        throw EEngineError(L"The condition's operator \"" + std::wstring(op) + L"\" is none of 0 to 6");
    return static_cast<TOperator>(number);
}

bool Holds(std::wstring_view left, std::wstring_view op, std::wstring_view right) {
    const TOperator kind = OperatorOf(op);
    if (kind == TOperator::Expression) return EvaluateExpression(left) == L"TRUE";
    std::wstring value = GetExpandedVariable(VariableName(left));
    std::wstring other = ExpandScriptVariables(right);
    switch (kind) {
        case TOperator::Equal: return Compare(value, other) == 0;
        case TOperator::Contains: return FindText(value, other) != std::wstring::npos;
        case TOperator::Greater: return Compare(value, other) > 0;
        case TOperator::Less: return Compare(value, other) < 0;
        case TOperator::StartsWith: return StartsWithText(value, other);
        default: return IsVersionGreater(value, other);
    }
}

}  // namespace

std::wstring ExpandExpressionOperands(std::wstring_view expression) {
    std::wstring result;
    size_t pos = 0;
    for (;;) {
        size_t start = expression.find(L'$', pos);
        size_t close = start == std::wstring_view::npos ? start : expression.find(L'$', start + 1);
        if (close == std::wstring_view::npos) break;
        std::wstring_view name = expression.substr(start + 1, close - start - 1);
        result.append(expression.substr(pos, start - pos));
        if (!name.empty() && ScriptVariableExists(name)) {
            result += QuotedOperand(ExpandScriptVariables(GetScriptVariable(name)));
            pos = close + 1;
        } else {
            // Not a reference: its closing "$" may open the next one.
            result += L'$';
            result.append(name);
            pos = close;
        }
    }
    result.append(expression.substr(pos));
    return result;
}

std::wstring EvaluateExpression(std::wstring_view expression) {
    return EvaluateCondition(ExpandExpressionOperands(expression));
}

bool EvaluateLineCondition(std::wstring_view left, std::wstring_view op, std::wstring_view right, bool negate) {
    return Holds(left, op, right) != negate;
}

}  // namespace kf
