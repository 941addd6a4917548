#include "engine/RegistryRead.h"

#include <vector>

namespace kf {

TRegKey OpenKeyForRead(HKEY root, std::wstring_view path, REGSAM view) {
    TRegKey key;
    RegOpenKeyExW(root, std::wstring(path).c_str(), 0, KEY_READ | view, key.Receive());
    return key;
}

std::optional<std::wstring> ReadRegistryText(HKEY root, std::wstring_view path, std::wstring_view name,
                                             REGSAM view) {
    TRegKey key = OpenKeyForRead(root, path, view);
    std::wstring valueName(name);
    DWORD type = 0, size = 0;
    if (!key || RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The stored text may or may not carry its terminating null.
    return std::wstring(data.data());
}

std::optional<DWORD> ReadRegistryDWord(HKEY root, std::wstring_view path, std::wstring_view name, REGSAM view) {
    TRegKey key = OpenKeyForRead(root, path, view);
    DWORD type = 0, value = 0, size = sizeof value;
    if (!key || RegQueryValueExW(key.Get(), std::wstring(name).c_str(), nullptr, &type,
                                 reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return value;
}

}  // namespace kf
