#include "interpreter/ScriptMathematics.h"

#include "engine/core/Text.h"

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <optional>

namespace kf {

namespace {

using Result = std::optional<std::wstring>;

std::optional<long long> Integer(const std::wstring& text) {
    long long value = 0;
    return TryTextToInt(text, value) ? std::optional<long long>(value) : std::nullopt;
}

Result RealText(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.15G", value);
    return std::wstring(buffer);
}

Result FloatOperation(long long op, const std::wstring& a, const std::wstring& b) {
    std::optional<double> x = TextToReal(a), y = TextToReal(b);
    if (!x || !y) return std::nullopt;
    switch (op) {
    case 0: return RealText(*x + *y);
    case 1: return RealText(*x - *y);
    case 2: return RealText(*x * *y);
    default: return *y == 0 ? std::nullopt : RealText(*x / *y);
    }
}

int32_t Low32(long long value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

using Overflowing = bool (*)(long long, long long, long long*);

// The operation's result, none when it overflows.
std::optional<long long> Checked(Overflowing operation, long long x, long long y) {
    long long r = 0;
    return operation(x, y, &r) ? std::nullopt : std::optional<long long>(r);
}

bool Add(long long x, long long y, long long* r) { return __builtin_add_overflow(x, y, r); }
bool Subtract(long long x, long long y, long long* r) { return __builtin_sub_overflow(x, y, r); }
bool Multiply(long long x, long long y, long long* r) { return __builtin_mul_overflow(x, y, r); }

// Shifts by 64 bits or more leave nothing; a negative count is no shift.
std::optional<long long> Shift(long long x, long long y, bool left) {
    if (y < 0) return std::nullopt;
    if (y > 63) return 0;
    uint64_t bits = static_cast<uint64_t>(x);
    return static_cast<long long>(left ? bits << y : bits >> y);
}

// The generator: r := a * s + c in 32 bits, s := r mod 32767.
std::optional<long long> NextRandom(TScriptRun& run, long long modulus) {
    if (modulus == 0) return std::nullopt;
    uint32_t next = static_cast<uint32_t>(run.RandomMultiplier) * static_cast<uint32_t>(run.RandomState) +
                    static_cast<uint32_t>(run.RandomIncrement);
    int32_t value = static_cast<int32_t>(next);
    run.RandomState = value % 32767;
    return value % modulus;
}

// Operations on integers; overflow and division by zero give no result.
std::optional<long long> IntegerOperation(TScriptRun& run, long long op, long long x, long long y) {
    switch (op) {
    case 0: return Checked(Add, x, y);
    case 1: return Checked(Subtract, x, y);
    case 2: return Checked(Multiply, x, y);
    case 3:
        if (y == 0 || (x == INT64_MIN && y == -1)) return std::nullopt;
        return x / y;
    case 4:
        if (y == 0) return std::nullopt;
        return y == -1 ? 0 : x % y;
    case 5: return x & y;
    case 6: return x | y;
    case 7: return x ^ y;
    case 8: return Shift(x, y, true);
    case 9: return Shift(x, y, false);
    case 10: return ~x;
    case 13:
        run.RandomMultiplier = Low32(x);
        run.RandomIncrement = Low32(y);
        return Checked(Add, x, y);
    case 14: return run.RandomState = Low32(x);
    case 15: return NextRandom(run, x);
    default: return std::nullopt;
    }
}

Result Operate(TScriptRun& run, long long op, const std::wstring& a, const std::wstring& b) {
    if (op >= 0 && op <= 3 && (a.find(L'.') != std::wstring::npos || b.find(L'.') != std::wstring::npos))
        return FloatOperation(op, a, b);
    if (op == 11) return a.empty() ? std::nullopt : Result(IntToText(static_cast<unsigned>(a.front())));
    std::optional<long long> x = Integer(a);
    if (!x) return std::nullopt;
    if (op == 12) return std::wstring(1, static_cast<wchar_t>(static_cast<uint16_t>(*x)));
    std::optional<long long> y = (op <= 9 || op == 13) ? Integer(b) : std::optional<long long>(0);
    if (!y) return std::nullopt;
    std::optional<long long> r = IntegerOperation(run, op, *x, *y);
    return r ? Result(IntToText(*r)) : std::nullopt;
}

}  // namespace

std::optional<double> TextToReal(const std::wstring& text) {
    std::wstring trimmed = Trim(text);
    if (trimmed.empty()) return std::nullopt;
    wchar_t* end = nullptr;
    double value = std::wcstod(trimmed.c_str(), &end);
    return *end == L'\0' && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::wstring Calculate(TScriptRun& run, const std::wstring& a, const std::wstring& b, const std::wstring& op) noexcept {
    try {
        std::optional<long long> operation = Integer(op);
        if (!operation) return {};
        return Operate(run, *operation, a, b).value_or(L"");
    } catch (...) {
        return {};
    }
}

}  // namespace kf
