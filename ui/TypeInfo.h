#pragma once
// Type information of published properties: what kind of value a property
// holds and what names its values have. One description per type, shared by
// every property of that type; code that must treat a type specially (colours,
// dates) compares the address of its description.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kf {

class TObject;
struct TClassInfo;

// Every text value is UTF-16 here, so one string kind serves the stream's
// 8-bit, wide and UTF-8 strings alike; one character kind serves both widths.
enum class TTypeKind { Integer, Int64, Char, Enumeration, Float, String, Set, Class, Method };

// A named value of an integer type (colour, cursor and character-set names).
struct TIdentEntry {
    int64_t Value;
    std::wstring_view Name;
};

struct TTypeInfo {
    std::wstring_view Name;
    TTypeKind Kind;
    int64_t MinValue = 0;  // integer, character, enumeration
    int64_t MaxValue = 0;
    std::span<const std::wstring_view> Names = {};  // enumeration identifiers by ordinal
    const TTypeInfo* ElementType = nullptr;         // set: its element enumeration
    const TClassInfo& (*ClassType)() = nullptr;     // class
    std::span<const TIdentEntry> Idents = {};       // integer: identifiers of values
};

// The code of a published method (see ClassInfo.h) and the object it runs on.
using TCodePointer = void (*)();
struct TMethod {
    TCodePointer Code = nullptr;
    TObject* Data = nullptr;
    bool operator==(const TMethod&) const = default;
};

// A published property's value as the metadata moves it: ordinals (integers,
// characters, enumerations, sets as bit masks), floats, text, objects, methods.
using TValue = std::variant<int64_t, double, std::wstring, TObject*, TMethod>;

constexpr TTypeInfo EnumType(std::wstring_view name, std::span<const std::wstring_view> names) {
    return {name, TTypeKind::Enumeration, 0, static_cast<int64_t>(names.size()) - 1, names};
}
constexpr TTypeInfo SetType(std::wstring_view name, const TTypeInfo& element) {
    return {name, TTypeKind::Set, 0, 0, {}, &element};
}
constexpr TTypeInfo ClassTypeInfo(std::wstring_view name, const TClassInfo& (*classType)()) {
    return {name, TTypeKind::Class, 0, 0, {}, nullptr, classType};
}
constexpr TTypeInfo MethodType(std::wstring_view name) { return {name, TTypeKind::Method}; }

inline constexpr std::wstring_view BooleanNames[] = {L"False", L"True"};
inline constexpr TTypeInfo TypeBoolean = EnumType(L"Boolean", BooleanNames);
inline constexpr TTypeInfo TypeInteger{L"Integer", TTypeKind::Integer, INT32_MIN, INT32_MAX};
inline constexpr TTypeInfo TypeCardinal{L"Cardinal", TTypeKind::Integer, 0, UINT32_MAX};
inline constexpr TTypeInfo TypeInt64{L"Int64", TTypeKind::Int64, INT64_MIN, INT64_MAX};
inline constexpr TTypeInfo TypeChar{L"Char", TTypeKind::Char, 0, 0xFFFF};
inline constexpr TTypeInfo TypeString{L"string", TTypeKind::String};
inline constexpr TTypeInfo TypeExtended{L"Extended", TTypeKind::Float};
inline constexpr TTypeInfo TypeDouble{L"Double", TTypeKind::Float};
inline constexpr TTypeInfo TypeDateTime{L"TDateTime", TTypeKind::Float};
inline constexpr TTypeInfo TypeDate{L"TDate", TTypeKind::Float};
inline constexpr TTypeInfo TypeTime{L"TTime", TTypeKind::Float};
inline constexpr TTypeInfo TypeNotifyEvent = MethodType(L"TNotifyEvent");

// The identifier of an enumeration ordinal (empty outside the type), and the
// ordinal of an identifier compared without regard to case (-1 when unknown).
std::wstring_view EnumName(const TTypeInfo& type, int64_t ordinal);
int64_t EnumValue(const TTypeInfo& type, std::wstring_view name);

// Integer identifiers of a type (IdentToInt / IntToIdent).
bool IdentToInt(const TTypeInfo& type, std::wstring_view ident, int64_t& value);
bool IntToIdent(const TTypeInfo& type, int64_t value, std::wstring& ident);

// An integer as form texts write it: decimal, or "$" and hexadecimal digits
// (up to 16, read as the 64-bit pattern).
bool TryTextToInteger(std::wstring_view text, int64_t& value);
// An identifier of Type, else an integer within Type's bounds; raises
// EConvertError "'Text' is not a valid integer value" for anything else.
int64_t IdentOrIntegerValue(const TTypeInfo& type, std::wstring_view text);

}  // namespace kf
