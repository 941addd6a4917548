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
// The queue's second part, which the session manager runs after the first.
inline constexpr wchar_t kPendingRenames2[] = L"PendingFileRenameOperations2";

// A queue's value as stored, whatever its type and length; type 0 when
// there is none.
struct TQueueValue {
    DWORD type = 0;
    std::string bytes;
    bool operator==(const TQueueValue&) const = default;
};

inline TQueueValue RestartQueueValue(const wchar_t* name = kPendingRenames) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
    TQueueValue value;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size);
    value.bytes.resize(size);
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExW(key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(value.bytes.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return {};
    value.bytes.resize(size);
    return value;
}

// Puts back a value RestartQueueValue gave; type 0 removes the value.
inline void SetRestartQueueValue(const TQueueValue& value, const wchar_t* name = kPendingRenames) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (value.type == 0) {
        RegDeleteValueW(key, name);
    } else {
        // Not a null after it: the registry would count one found just past
        // a string value as its terminator, and store it.
        const std::string padded = value.bytes + "xx";
        RegSetValueExW(key, name, 0, value.type, reinterpret_cast<const BYTE*>(padded.data()),
                       DWORD(value.bytes.size()));
    }
    RegCloseKey(key);
}

// The pending operations as one text (NUL-separated); empty when none.
inline std::wstring PendingRestartOperations(const wchar_t* name = kPendingRenames) {
    const TQueueValue value = RestartQueueValue(name);
    if (value.type != REG_MULTI_SZ) return {};
    return std::wstring(reinterpret_cast<const wchar_t*>(value.bytes.data()), value.bytes.size() / sizeof(wchar_t));
}

// Puts back a text PendingRestartOperations gave; empty removes the value.
inline void SetPendingRestartOperations(const std::wstring& text, const wchar_t* name = kPendingRenames) {
    SetRestartQueueValue({text.empty() ? 0u : DWORD(REG_MULTI_SZ),
                          std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t))},
                         name);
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
