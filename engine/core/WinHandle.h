#pragma once
// Owning wrappers for the Windows handles other than kernel handles (those
// are UniqueHandle's): one small movable, non-copyable type per kind.
#include "engine/core/UniqueHandle.h"

#include <windows.h>

#include <utility>

namespace kf {

// Traits give the invalid value and the close call of one handle kind.
template <typename Traits>
class TUniqueResource {
public:
    using Type = typename Traits::Type;

    TUniqueResource() = default;
    explicit TUniqueResource(Type value) : value_(value) {}
    TUniqueResource(const TUniqueResource&) = delete;
    TUniqueResource& operator=(const TUniqueResource&) = delete;
    TUniqueResource(TUniqueResource&& other) noexcept : value_(other.Release()) {}
    TUniqueResource& operator=(TUniqueResource&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~TUniqueResource() { Reset(); }

    Type Get() const { return value_; }
    bool Valid() const { return value_ != Traits::Invalid(); }
    explicit operator bool() const { return Valid(); }
    Type Release() { return std::exchange(value_, Traits::Invalid()); }
    void Reset(Type value = Traits::Invalid()) {
        if (Valid()) Traits::Close(value_);
        value_ = value;
    }
    // For calls that hand a new handle out through a pointer.
    Type* Receive() {
        Reset();
        return &value_;
    }

private:
    Type value_ = Traits::Invalid();
};

struct TFindHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { FindClose(h); }
};
struct TRegKeyTraits {
    using Type = HKEY;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { RegCloseKey(h); }
};
struct TModuleTraits {
    using Type = HMODULE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { FreeLibrary(h); }
};
struct TServiceHandleTraits {
    using Type = SC_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { CloseServiceHandle(h); }
};
struct TLocalMemoryTraits {  // buffers the system allocates with LocalAlloc
    using Type = HLOCAL;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { LocalFree(h); }
};

using TFindHandle = TUniqueResource<TFindHandleTraits>;
using TRegKey = TUniqueResource<TRegKeyTraits>;
using TModule = TUniqueResource<TModuleTraits>;
using TServiceHandle = TUniqueResource<TServiceHandleTraits>;
using TLocalMemory = TUniqueResource<TLocalMemoryTraits>;

// A procedure of a system library looked up by name (libraries that may lack
// it on older systems). Null when the library or the name is missing.
template <typename Fn>
Fn LookupProc(const wchar_t* module, const char* name) {
    HMODULE m = GetModuleHandleW(module);
    return m ? reinterpret_cast<Fn>(GetProcAddress(m, name)) : nullptr;
}

}  // namespace kf
