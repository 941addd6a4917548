#pragma once
// The moves and deletions Windows makes at its next start (the session
// manager's "PendingFileRenameOperations"), for tests that check what was
// registered and put the value back afterwards.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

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

using TPendingPair = std::pair<std::wstring, std::wstring>;

// The pending operations as pairs of source and destination, as written.
inline std::vector<TPendingPair> PendingRestartPairs() {
    const std::wstring text = PendingRestartOperations();
    std::vector<TPendingPair> pairs;
    for (size_t at = 0; at < text.size() && text[at];) {
        const size_t sourceEnd = text.find(L'\0', at);
        if (sourceEnd == std::wstring::npos) break;
        const size_t destinationEnd = text.find(L'\0', sourceEnd + 1);
        if (destinationEnd == std::wstring::npos) break;
        pairs.emplace_back(text.substr(at, sourceEnd - at), text.substr(sourceEnd + 1, destinationEnd - sourceEnd - 1));
        at = destinationEnd + 1;
    }
    return pairs;
}

inline void SetPendingRestartPairs(const std::vector<TPendingPair>& pairs) {
    std::wstring text;
    for (const auto& [source, destination] : pairs) text += source + L'\0' + destination + L'\0';
    SetPendingRestartOperations(pairs.empty() ? text : text + L'\0');
}

// A path as the queue holds it.
inline std::wstring QueuedPath(const std::wstring& path) { return L"\\??\\" + path; }

// The restart, for the files below Folder alone (the prefix is shared with
// other tests): their queued operations run in order as the system runs
// them at its start (a deletion, or a move that replaces only with "!"),
// and leave the queue.
inline void RestartFor(const std::wstring& folder) {
    std::vector<TPendingPair> others;
    const std::wstring prefix = QueuedPath(folder);
    for (const auto& [source, destination] : PendingRestartPairs()) {
        if (_wcsnicmp(source.c_str(), prefix.c_str(), prefix.size()) != 0) {
            others.emplace_back(source, destination);
            continue;
        }
        const std::wstring from = source.substr(4);
        if (destination.empty()) {
            if (!DeleteFileW(from.c_str())) RemoveDirectoryW(from.c_str());
            continue;
        }
        const bool replace = destination[0] == L'!';
        MoveFileExW(from.c_str(), destination.substr(replace ? 5 : 4).c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0);
    }
    SetPendingRestartPairs(others);
}

}  // namespace kf::test
