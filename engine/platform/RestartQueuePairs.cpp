#include "engine/platform/RestartQueuePairs.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/RestartQueue.h"

namespace kf {

namespace {

// The queue RestartQueue.cpp rewrites.
constexpr wchar_t kQueueKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kQueueValue[] = L"PendingFileRenameOperations";

// A queued "\??\" path as a path MoveFileEx takes ("\\?\"): the same object.
std::wstring CallForm(std::wstring_view path) {
    if (path.starts_with(L"\\??\\")) return L"\\\\?\\" + std::wstring(path.substr(4));
    return std::wstring(path);
}

}  // namespace

std::vector<TRestartPair> RestartPairsTakingAway(std::wstring_view file) {
    const std::wstring full = ExpandFileName(file);
    TRegistryBytes read;
    DWORD error = 0;
    std::vector<TRestartPair> pairs;
    if (!RegistryReadValue(HKEY_LOCAL_MACHINE, kQueueKey, kQueueValue, REG_MULTI_SZ, read, error) ||
        read.size() % 2)
        return pairs;
    const std::wstring data(reinterpret_cast<const wchar_t*>(read.data()), read.size() / 2);
    for (size_t at = 0;;) {
        const size_t sourceEnd = data.find(L'\0', at);
        if (sourceEnd == std::wstring::npos || sourceEnd == at) break;
        const size_t destinationEnd = data.find(L'\0', sourceEnd + 1);
        if (destinationEnd == std::wstring::npos) break;
        // The queue's own rule decides which pairs take the file away.
        const std::wstring_view pair = std::wstring_view(data).substr(at, destinationEnd + 1 - at);
        if (QueueWithoutFile(pair, full).empty())
            pairs.push_back({data.substr(at, sourceEnd - at), data.substr(sourceEnd + 1, destinationEnd - sourceEnd - 1)});
        at = destinationEnd + 1;
    }
    return pairs;
}

DWORD QueueRestartPair(const TRestartPair& pair) {
    const std::wstring source = CallForm(pair.Source);
    const bool replaces = pair.Destination.starts_with(L'!');
    const std::wstring destination = CallForm(std::wstring_view(pair.Destination).substr(replaces ? 1 : 0));
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    const DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (replaces ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW(source.c_str(), destination.empty() ? nullptr : destination.c_str(), flags) ? 0 : GetLastError();
}

}  // namespace kf
