#include "engine/platform/RestartQueuePairs.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/RegistryAccess.h"

namespace kf {

namespace {

// A queued "\??\" path as a path MoveFileEx takes ("\\?\"): the same object.
std::wstring CallForm(std::wstring_view path) {
    if (path.starts_with(L"\\??\\")) return L"\\\\?\\" + std::wstring(path.substr(4));
    return std::wstring(path);
}

}  // namespace

std::vector<TRestartPair> RestartPairsTakingAway(std::wstring_view file) {
    const std::wstring full = ExpandFileName(file);
    std::vector<TRestartPair> pairs;
    for (const wchar_t* queue : kRestartQueueValues) {
        TRegistryBytes read;
        DWORD error = 0;
        if (!RegistryReadValue(HKEY_LOCAL_MACHINE, kRestartQueueKey, queue, REG_MULTI_SZ, read, error) ||
            read.size() % 2)
            continue;
        const std::wstring data(reinterpret_cast<const wchar_t*>(read.data()), read.size() / 2);
        for (TRestartPair& pair : PairsTakingAway(data, full)) pairs.push_back(std::move(pair));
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
