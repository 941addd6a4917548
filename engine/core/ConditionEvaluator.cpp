#include "engine/core/ConditionEvaluator.h"

#include "engine/core/EngineError.h"

#include <algorithm>
#include <cstdint>

namespace kf {

namespace {

constexpr int kTrue = 1;
constexpr int kFalse = 0;
constexpr int kFailed = -1;

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Digits only; a sign may lead a text of two or more characters.
bool IsIntegerText(std::wstring_view text) {
    if (text.empty()) return false;
    size_t first = (text.size() >= 2 && (text[0] == L'+' || text[0] == L'-')) ? 1 : 0;
    return std::all_of(text.begin() + first, text.end(), IsAsciiDigit);
}

// Only called on integer texts; leading zeros are allowed.
int32_t ToInt32(std::wstring_view text) {
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    bool negative = text[0] == L'-';
    int64_t magnitude = 0;
    for (wchar_t c : text.substr(IsAsciiDigit(text[0]) ? 0 : 1)) {
        magnitude = magnitude * 10 + (c - L'0');
        if (magnitude > kLimit) break;
    }
    if (magnitude > (negative ? kLimit : kLimit - 1))
        throw EConvertError(L"'" + std::wstring(text) + L"' is not a valid integer value");
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// The relation named by op between a and b (sign of their comparison).
int Relation(std::wstring_view op, int order) {
    if (op == L"=") return order == 0;
    if (op == L"<>") return order != 0;
    if (op == L"<") return order < 0;
    if (op == L"<=") return order <= 0;
    if (op == L">") return order > 0;
    if (op == L">=") return order >= 0;
    return kFailed;
}

int CompareOperands(const std::wstring& left, const std::wstring& right) {
    if (IsIntegerText(left) && IsIntegerText(right)) {
        int32_t a = ToInt32(left), b = ToInt32(right);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Ordinal order of UTF-16 units, a proper prefix first.
    return left.compare(right);
}

// Recursive descent over the unread rest of the condition; every step
// consumes what it has read from the front.
class ConditionParser {
public:
    explicit ConditionParser(std::wstring_view text) : rest_(text) {}
    bool AtEnd() const { return rest_.empty(); }

    int ParseOrChain() {
        int accumulator = ParseConditionTerm();
        if (accumulator == kFailed) return kFailed;
        for (;;) {
            SkipSpaces();
            if (rest_.empty() || rest_.front() == L')') return accumulator;
            std::wstring_view word = ReadWord();
            int term = ParseConditionTerm();
            if (term == kFailed) return kFailed;
            if (word == L"and")
                accumulator = accumulator == kTrue && term == kTrue;
            else if (word == L"or")
                accumulator = accumulator == kTrue || term == kTrue;
            else
                return kFailed;
        }
    }

private:
    int ParseConditionTerm() {
        SkipSpaces();
        if (rest_.empty()) return kFailed;
        if (rest_.front() == L'"') return CompareQuotedOperands();
        if (rest_.front() != L'(') return kFailed;
        rest_.remove_prefix(1);
        int value = ParseOrChain();
        SkipSpaces();
        if (value == kFailed || rest_.empty() || rest_.front() != L')') return kFailed;
        rest_.remove_prefix(1);
        return value;
    }

    int CompareQuotedOperands() {
        std::wstring left, right;
        SkipSpaces();
        if (!ReadQuotedOperand(left)) return kFailed;
        SkipSpaces();
        std::wstring_view op = ReadWord();
        SkipSpaces();
        if (!ReadQuotedOperand(right)) return kFailed;
        SkipSpaces();
        return Relation(op, CompareOperands(left, right));
    }

    // False when the text does not start with a double quote. An operand
    // whose closing quote is missing yields the rest and consumes nothing,
    // so the comparison then finds no operator.
    bool ReadQuotedOperand(std::wstring& value) {
        if (rest_.empty() || rest_.front() != L'"') return false;
        value.clear();
        for (size_t i = 1; i < rest_.size(); ++i) {
            if (rest_[i] != L'"') {
                value += rest_[i];
            } else if (i + 1 < rest_.size() && rest_[i + 1] == L'"') {
                value += L'"';
                ++i;
            } else {
                rest_.remove_prefix(i + 1);
                return true;
            }
        }
        return true;
    }

    // A joining word or an operator: everything up to a space or a quote.
    std::wstring_view ReadWord() {
        size_t end = std::min(rest_.find_first_of(L" \""), rest_.size());
        std::wstring_view word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return word;
    }

    void SkipSpaces() {
        while (!rest_.empty() && rest_.front() == L' ') rest_.remove_prefix(1);
    }

    std::wstring_view rest_;
};

}  // namespace

std::wstring EvaluateCondition(std::wstring_view condition) {
    std::wstring wrapped = L"(" + std::wstring(condition) + L")";
    ConditionParser parser(wrapped);
    int value = parser.ParseOrChain();
    if (value == kFailed || !parser.AtEnd()) return L"ERROR";
    return value == kTrue ? L"TRUE" : L"FALSE";
}

bool CheckConditionSyntax(std::wstring_view expression) {
    std::wstring quoted(expression);
    std::replace(quoted.begin(), quoted.end(), L'$', L'"');
    return EvaluateCondition(quoted) != L"ERROR";
}

}  // namespace kf
