#include "engine/platform/RestartQueuePairs.h"


namespace kf {

namespace {

// A queued "\??\" path as a path MoveFileEx takes ("\\?\"): the same object.
std::wstring CallForm(std::wstring_view path) {
    if (path.starts_with(L"\\??\\")) return L"\\\\?\\" + std::wstring(path.substr(4));
    return std::wstring(path);
}

}  // namespace

DWORD QueueRestartPair(const TRestartPair& pair) {
    const std::wstring source = CallForm(pair.Source);
    const bool replaces = pair.Destination.starts_with(L'!');
    const std::wstring destination = CallForm(std::wstring_view(pair.Destination).substr(replaces ? 1 : 0));
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    const DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (replaces ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW(source.c_str(), destination.empty() ? nullptr : destination.c_str(), flags) ? 0 : GetLastError();
}

}  // namespace kf
