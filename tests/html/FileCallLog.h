#pragma once
// The names this program hands to the system's file calls while a
// TFileCallLog lives. The program's own code reaches those calls through
// its import table: the log points their entries at functions that note
// the name and then make the call, and points them back at its end.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace kf::test {

namespace file_calls {

inline std::mutex lock;
inline std::vector<std::wstring> names;

inline void Note(const wchar_t* name) {
    std::lock_guard hold(lock);
    names.emplace_back(name ? name : L"");
}

struct TImportHook {
    const char* Function;
    void* Noting;
    void** Original;
};

// One noting function per call (Id keeps calls of the same type apart).
template <int Id, typename F>
struct TNoting;
template <int Id, typename R, typename... A>
struct TNoting<Id, R(WINAPI*)(LPCWSTR, A...)> {
    static inline void* original = nullptr;
    static R WINAPI Call(LPCWSTR name, A... rest) {
        Note(name);
        return reinterpret_cast<R(WINAPI*)(LPCWSTR, A...)>(original)(name, rest...);
    }
    static TImportHook Hook(const char* function) { return {function, reinterpret_cast<void*>(&Call), &original}; }
};

// The program's import table entry of Function; null when it imports no such call.
inline void** ImportEntry(const char* function) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); library->Name;
         ++library) {
        if (!library->OriginalFirstThunk) continue;  // no names left to find the entries by
        auto* named = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; named->u1.AddressOfData; ++named, ++entry) {
            if (IMAGE_SNAP_BY_ORDINAL(named->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + named->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&entry->u1.Function);
        }
    }
    return nullptr;
}

inline void SetEntry(void** entry, void* function) {
    DWORD was = 0;
    VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &was);
    *entry = function;
    VirtualProtect(entry, sizeof *entry, was, &was);
}

}  // namespace file_calls

class TFileCallLog {
public:
    TFileCallLog() {
        file_calls::names.clear();
        for (const file_calls::TImportHook& hook : hooks_) {
            void** entry = file_calls::ImportEntry(hook.Function);
            if (!entry) continue;
            *hook.Original = *entry;
            file_calls::SetEntry(entry, hook.Noting);
            hooked_.push_back({entry, *hook.Original});
        }
    }
    ~TFileCallLog() {
        for (const auto& [entry, original] : hooked_) file_calls::SetEntry(entry, original);
    }
    TFileCallLog(const TFileCallLog&) = delete;
    TFileCallLog& operator=(const TFileCallLog&) = delete;

    std::vector<std::wstring> Names() const {
        std::lock_guard hold(file_calls::lock);
        return file_calls::names;
    }

private:
    // The calls that take the name of a file, a folder or a share.
    const file_calls::TImportHook hooks_[5] = {
        file_calls::TNoting<0, decltype(&CreateFileW)>::Hook("CreateFileW"),
        file_calls::TNoting<1, decltype(&GetFileAttributesW)>::Hook("GetFileAttributesW"),
        file_calls::TNoting<2, decltype(&GetFileAttributesExW)>::Hook("GetFileAttributesExW"),
        file_calls::TNoting<3, decltype(&FindFirstFileW)>::Hook("FindFirstFileW"),
        file_calls::TNoting<4, decltype(&FindFirstFileExW)>::Hook("FindFirstFileExW"),
    };
    std::vector<std::pair<void**, void*>> hooked_;
};

}  // namespace kf::test
