#pragma once
// Published properties that form files carry but this class layer does not
// act on (a control's Ctl3D, bevels or input method, an action's category):
// a file that names them loads, and the value read is kept on the
// component under the property's name, so that the property reads back and
// a form written again carries it. A component keeps a component
// reference only while that component lives.
#include <algorithm>

#include "ui/Component.h"

namespace kf {

// A property name as a template argument.
template <size_t N>
struct TKeptName {
    wchar_t Text[N];
    constexpr TKeptName(const wchar_t (&text)[N]) { std::copy_n(text, N, Text); }
    constexpr std::wstring_view View() const { return {Text, N - 1}; }
};

namespace detail {

// What a kept property reads before anything was set: Default for the
// ordinal kinds, nothing for the others.
inline TValue KeptDefault(const TTypeInfo& type, int64_t ordinal) {
    switch (type.Kind) {
    case TTypeKind::Float: return 0.0;
    case TTypeKind::String: return std::wstring();
    case TTypeKind::Class: return static_cast<TObject*>(nullptr);
    case TTypeKind::Method: return TMethod{};
    default: return ordinal;
    }
}

template <TKeptName Name, const TTypeInfo& Type, int64_t Default>
TValue GetKept(const TObject& object) {
    const TValue* kept = static_cast<const TPersistent&>(object).KeptValue(Name.View());
    return kept ? *kept : KeptDefault(Type, Default);
}

template <TKeptName Name>
void SetKept(TObject& object, const TValue& value) {
    static_cast<TPersistent&>(object).Keep(Name.View(), value);
}

}  // namespace detail

// Default counts for ordinal types only (a form leaves such a property out
// while it has that value).
template <TKeptName Name, const TTypeInfo& Type, int64_t Default = 0>
constexpr TPropInfo KeptProp() {
    return {Name.View(), &Type, &detail::GetKept<Name, Type, Default>, &detail::SetKept<Name>, Default};
}

}  // namespace kf
