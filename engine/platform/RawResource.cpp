#include "engine/platform/RawResource.h"

#include "engine/core/EngineError.h"
#include "engine/core/TextFile.h"

namespace kf {

std::string_view RawDataResource(HMODULE module, const wchar_t* name) {
    if (!module) module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const char*>(bytes), SizeofResource(module, found)};
}

std::string_view RequiredRawDataResource(HMODULE module, const wchar_t* name) {
    std::string_view bytes = RawDataResource(module, name);
    if (bytes.empty()) throw EEngineError(L"The resource " + std::wstring(name) + L" is missing from the setup");
    return bytes;
}

void SaveRawDataResource(HMODULE module, const wchar_t* name, const std::wstring& path) {
    SaveWholeFile(path, RequiredRawDataResource(module, name));
}

}  // namespace kf
