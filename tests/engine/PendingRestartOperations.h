#pragma once
// The moves and deletions Windows makes at its next start (the session
// manager's "PendingFileRenameOperations"), for tests that check what was
// registered and put the value back afterwards.
#include <windows.h>

#include <string>

namespace kf::test {

inline constexpr wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
inline constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

// The pending operations as one text (NUL-separated); empty when none.
inline std::wstring PendingRestartOperations() {
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManagerKey, kPendingRenames, RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS)
        return {};
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManagerKey, kPendingRenames, RRF_RT_REG_MULTI_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS)
        return {};
    text.resize(size / sizeof(wchar_t));
    return text;
}

// Puts back a text PendingRestartOperations gave; empty removes the value.
inline void SetPendingRestartOperations(const std::wstring& text) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (text.empty()) {
        RegDeleteValueW(key, kPendingRenames);
    } else {
        RegSetValueExW(key, kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(text.data()),
                       DWORD(text.size() * sizeof(wchar_t)));
    }
    RegCloseKey(key);
}

}  // namespace kf::test
