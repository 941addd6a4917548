#pragma once
// Class descriptions: a class's name, ancestor, factory, published
// properties, defined properties (with stream data of their own) and
// published methods. Each class declares them once, in one table; the form
// reader, property access by name, the page rules and the inspector all read
// them from here.
#include <optional>
#include <type_traits>
#include <vector>

#include "ui/Persistent.h"
#include "ui/TypeInfo.h"

namespace kf {

class TComponent;
struct TStreamValue;

struct TPropInfo {
    std::wstring_view Name;
    const TTypeInfo* Type;
    TValue (*Get)(const TObject&);
    void (*Set)(TObject&, const TValue&);  // none: the property is read-only
    std::optional<int64_t> Default = {};   // ordinal properties
};

// A property that the stream carries in a form of its own (string lists,
// picture data, tree items). Read raises EReadError on bad data.
struct TDefinedProp {
    std::wstring_view Name;
    void (*Read)(TObject&, const TStreamValue&);
};

// A method that event properties can be bound to by name.
struct TMethodInfo {
    std::wstring_view Name;
    const TTypeInfo* Type;  // the event type whose signature it has
    TCodePointer Code;
};

struct TClassInfo {
    std::wstring_view Name;
    const TClassInfo* Parent;
    TComponent* (*Create)(TComponent* owner) = nullptr;  // components only
    std::span<const TPropInfo> Props = {};
    std::span<const TDefinedProp> Defined = {};
    std::span<const TMethodInfo> Methods = {};
};

bool InheritsFrom(const TClassInfo& type, const TClassInfo& ancestor);
// Published property by name (without regard to case), the class's own
// declaration first, then its ancestors'.
const TPropInfo* FindPropInfo(const TClassInfo& type, std::wstring_view name);
// Every published property, ancestors' first, a redeclaration in place of
// the property it redeclares.
std::vector<const TPropInfo*> GetPropList(const TClassInfo& type);
const TDefinedProp* FindDefinedProp(const TClassInfo& type, std::wstring_view name);
// Published method by name (without regard to case), or by code.
const TMethodInfo* FindMethod(const TClassInfo& type, std::wstring_view name);
const TMethodInfo* FindMethodByCode(const TClassInfo& type, TCodePointer code);

// Typed events. An event field holds a TMethod; its type description ties
// it to the published methods of the same signature.
struct TEventBase {
    TMethod Method;
    explicit operator bool() const { return Method.Code != nullptr; }
};

namespace detail {
template <typename M> struct MemberOf;
template <typename C, typename T> struct MemberOf<T C::*> { using Class = C; };
}  // namespace detail

template <const TTypeInfo& Type, typename... Args>
struct TEvent : TEventBase {
    static constexpr const TTypeInfo& TypeInfo = Type;
    using Code = void (*)(TObject*, Args...);

    void operator()(Args... args) const {
        if (Method.Code) reinterpret_cast<Code>(Method.Code)(Method.Data, args...);
    }
    template <auto Fn>
    static void Thunk(TObject* self, Args... args) {
        using C = typename detail::MemberOf<decltype(Fn)>::Class;
        (static_cast<C*>(self)->*Fn)(args...);
    }
    // The event bound to member Fn of Object.
    template <auto Fn>
    static TEvent Bind(typename detail::MemberOf<decltype(Fn)>::Class* object) {
        TEvent e;
        e.Method = {reinterpret_cast<TCodePointer>(&Thunk<Fn>), object};
        return e;
    }
};

using TNotifyEvent = TEvent<TypeNotifyEvent, TObject*>;

// A published method entry for member Fn with the signature of event E.
template <typename E, auto Fn>
constexpr TMethodInfo PublishedMethod(std::wstring_view name) {
    return {name, &E::TypeInfo, reinterpret_cast<TCodePointer>(&E::template Thunk<Fn>)};
}

template <typename C>
TComponent* Construct(TComponent* owner) {
    return new C(owner);
}

namespace detail {

template <typename T>
TValue ToValue(const T& v) {
    if constexpr (std::is_base_of_v<TEventBase, T>) return v.Method;
    else if constexpr (std::is_same_v<T, std::wstring>) return v;
    else if constexpr (std::is_floating_point_v<T>) return static_cast<double>(v);
    else if constexpr (std::is_pointer_v<T>) return static_cast<TObject*>(v);
    else return static_cast<int64_t>(v);
}

template <typename T>
T FromValue(const TValue& v) {
    if constexpr (std::is_base_of_v<TEventBase, T>) {
        T e;
        e.Method = std::get<TMethod>(v);
        return e;
    } else if constexpr (std::is_same_v<T, std::wstring>) return std::get<std::wstring>(v);
    else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(std::get<double>(v));
    else if constexpr (std::is_pointer_v<T>)
        return dynamic_cast<T>(std::get<TObject*>(v));
    else return static_cast<T>(std::get<int64_t>(v));
}

// A getter may be non-const (it may create what it reports, like a window).
template <auto M, typename C>
decltype(auto) ReadMember(const C& object) {
    if constexpr (std::is_member_object_pointer_v<decltype(M)>) return (object.*M);
    else return (const_cast<C&>(object).*M)();
}

template <typename M> struct MemberValue;
template <typename C, typename T> struct MemberValue<T C::*> {
    using Type = std::remove_cvref_t<T>;
};
template <typename C, typename R> struct MemberValue<R (C::*)() const> {
    using Type = std::remove_cvref_t<R>;
};
template <typename C, typename R> struct MemberValue<R (C::*)()> {
    using Type = std::remove_cvref_t<R>;
};
template <typename C, typename A> struct MemberValue<void (C::*)(A)> {
    using Type = std::remove_cvref_t<A>;
};

template <auto M, typename C, typename T>
void WriteMember(C& object, T value) {
    if constexpr (std::is_member_object_pointer_v<decltype(M)>) object.*M = std::move(value);
    else (object.*M)(std::move(value));
}

template <auto Get>
TValue GetThunk(const TObject& object) {
    using C = typename MemberOf<decltype(Get)>::Class;
    return ToValue(ReadMember<Get>(static_cast<const C&>(object)));
}

template <auto Set>
void SetThunk(TObject& object, const TValue& value) {
    using C = typename MemberOf<decltype(Set)>::Class;
    using T = typename MemberValue<decltype(Set)>::Type;
    WriteMember<Set>(static_cast<C&>(object), FromValue<T>(value));
}

}  // namespace detail

// A published property read by Get and written by Set, each a data member
// or an accessor (getter `T Get() const`, setter `void Set(T)`).
template <auto Get, auto Set = Get>
constexpr TPropInfo Prop(std::wstring_view name, const TTypeInfo& type,
                         std::optional<int64_t> defaultValue = {}) {
    return {name, &type, &detail::GetThunk<Get>, &detail::SetThunk<Set>, defaultValue};
}

// A published property without a writer (owned sub-objects such as Font).
template <auto Get>
constexpr TPropInfo ReadOnlyProp(std::wstring_view name, const TTypeInfo& type) {
    return {name, &type, &detail::GetThunk<Get>, nullptr};
}

}  // namespace kf
