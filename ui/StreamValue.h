#pragma once
// The component stream of a form file as a tree: objects with their class,
// name, properties and children, and property values by stream value type.
// The binary and the text form both read into and write from this tree.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kf {

// The value types of the binary stream, by their byte.
enum class TValueType : uint8_t {
    Null, List, Int8, Int16, Int32, Extended, String, Ident, False, True, Binary, Set, LString, Nil,
    Collection, Single, Currency, Date, WString, Int64, UTF8String, Double,
};

struct TStreamItem;

struct TStreamValue {
    TValueType Type = TValueType::Null;
    int64_t Int = 0;                  // integers; currency scaled by 10000
    double Float = 0;                 // extended, single, double, date
    std::wstring Text;                // strings and identifiers
    std::string Bytes;                // binary data
    std::vector<std::wstring> Names;  // set members
    std::vector<TStreamValue> List;   // list elements
    std::vector<TStreamItem> Items;   // collection items

    bool IsInteger() const {
        return Type == TValueType::Int8 || Type == TValueType::Int16 || Type == TValueType::Int32 ||
               Type == TValueType::Int64;
    }
    bool IsFloat() const {
        return Type == TValueType::Extended || Type == TValueType::Single || Type == TValueType::Double ||
               Type == TValueType::Date || Type == TValueType::Currency;
    }
    bool IsString() const {
        return Type == TValueType::String || Type == TValueType::LString || Type == TValueType::WString ||
               Type == TValueType::UTF8String;
    }
};

struct TStreamProperty {
    std::wstring Name;  // a path: "Font.Name"
    TStreamValue Value;
};

struct TStreamItem {
    std::optional<TStreamValue> Order;  // an integer value when present
    std::vector<TStreamProperty> Properties;
};

enum TFilerFlags : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

struct TStreamObject {
    uint8_t Flags = 0;
    std::optional<TStreamValue> ChildPos;  // an integer value, with ffChildPos
    std::wstring ClassName;
    std::wstring Name;
    std::vector<TStreamProperty> Properties;
    std::vector<TStreamObject> Children;
};

// Deepest nesting of objects, lists and collections that a stream may have;
// deeper streams are refused rather than risk the stack.
inline constexpr int MaxStreamNesting = 100;

}  // namespace kf
