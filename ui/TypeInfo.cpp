#include "ui/TypeInfo.h"

#include "engine/Text.h"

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

}  // namespace kf
