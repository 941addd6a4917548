#include "ui/TypeInfo.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"

namespace kf {

std::wstring_view EnumName(const TTypeInfo& type, int64_t ordinal) {
    if (ordinal < 0 || ordinal >= static_cast<int64_t>(type.Names.size())) return {};
    return type.Names[static_cast<size_t>(ordinal)];
}

int64_t EnumValue(const TTypeInfo& type, std::wstring_view name) {
    for (size_t i = 0; i < type.Names.size(); ++i)
        if (SameText(type.Names[i], name)) return static_cast<int64_t>(i);
    return -1;
}

bool IdentToInt(const TTypeInfo& type, std::wstring_view ident, int64_t& value) {
    for (const TIdentEntry& e : type.Idents)
        if (SameText(e.Name, ident)) {
            value = e.Value;
            return true;
        }
    return false;
}

bool IntToIdent(const TTypeInfo& type, int64_t value, std::wstring& ident) {
    for (const TIdentEntry& e : type.Idents)
        if (e.Value == value) {
            ident = e.Name;
            return true;
        }
    return false;
}

bool TryTextToInteger(std::wstring_view text, int64_t& value) {
    std::wstring trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] != L'$') {
        long long v = 0;
        if (!TryTextToInt(trimmed, v)) return false;
        value = v;
        return true;
    }
    if (trimmed.size() < 2 || trimmed.size() > 17) return false;
    uint64_t v = 0;
    for (wchar_t c : std::wstring_view(trimmed).substr(1)) {
        int digit = (c >= L'0' && c <= L'9') ? c - L'0' : ((c | 0x20) >= L'a' && (c | 0x20) <= L'f') ? (c | 0x20) - L'a' + 10 : -1;
        if (digit < 0) return false;
        v = v * 16 + static_cast<uint64_t>(digit);
    }
    value = static_cast<int64_t>(v);
    return true;
}

int64_t IdentOrIntegerValue(const TTypeInfo& type, std::wstring_view text) {
    int64_t value = 0;
    if (IdentToInt(type, text, value)) return value;
    if (TryTextToInteger(text, value)) {
        // A 32-bit type takes "$FF000000" as the same bits as -16777216.
        if (type.MinValue == INT32_MIN && value > INT32_MAX && value <= UINT32_MAX)
            value = static_cast<int32_t>(static_cast<uint32_t>(value));
        if (value >= type.MinValue && value <= type.MaxValue) return value;
    }
    throw EConvertError(L"'" + std::wstring(text) + L"' is not a valid integer value");
}

}  // namespace kf
