#pragma once
// Reading values of the local registry, with an optional view flag
// (KEY_WOW64_64KEY or KEY_WOW64_32KEY) added to the key's access.
#include "engine/WinHandle.h"

#include <optional>
#include <string>
#include <string_view>

namespace kf {

TRegKey OpenKeyForRead(HKEY root, std::wstring_view path, REGSAM view = 0);
// A REG_SZ or REG_EXPAND_SZ value, unexpanded; none when missing or of another type.
std::optional<std::wstring> ReadRegistryText(HKEY root, std::wstring_view path, std::wstring_view name,
                                             REGSAM view = 0);
// A REG_DWORD value; none when missing or of another type.
std::optional<DWORD> ReadRegistryDWord(HKEY root, std::wstring_view path, std::wstring_view name, REGSAM view = 0);

}  // namespace kf
