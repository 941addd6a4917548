#include "engine/platform/RestartQueue.h"

#include "engine/core/Text.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"

namespace kf {

namespace {

constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";
constexpr std::wstring_view kNtPrefix = L"\\??\\";
// A value others keep changing is read this many times at most.
constexpr int kReadAttempts = 8;

// A path in the queue's own form: "\??\" and the path, "\\?\" taken for
// "\??\" (both name the same object).
std::wstring QueueForm(std::wstring_view path) {
    if (path.starts_with(L"\\\\?\\")) return std::wstring(kNtPrefix) + std::wstring(path.substr(4));
    return std::wstring(path);
}

bool TakesFileAway(std::wstring_view source, std::wstring_view destination, const std::wstring& file) {
    if (destination.empty()) return SameText(QueueForm(source), file);
    if (destination.starts_with(L'!')) destination.remove_prefix(1);
    return SameText(QueueForm(destination), file);
}

// Whether Data holds no pair: nothing but the closing nulls.
bool HoldsNoPair(std::wstring_view data) { return data.find_first_not_of(L'\0') == std::wstring_view::npos; }

}  // namespace

std::wstring QueueWithoutFile(std::wstring_view data, std::wstring_view file) {
    const std::wstring wanted = QueueForm(ExtendedLengthPath(file));
    std::wstring kept;
    size_t at = 0;
    for (;;) {
        const size_t sourceEnd = data.find(L'\0', at);
        // An empty source ends the list, as the session manager reads it.
        if (sourceEnd == std::wstring_view::npos || sourceEnd == at) break;
        const size_t destinationEnd = data.find(L'\0', sourceEnd + 1);
        if (destinationEnd == std::wstring_view::npos) break;
        const std::wstring_view source = data.substr(at, sourceEnd - at);
        const std::wstring_view destination = data.substr(sourceEnd + 1, destinationEnd - sourceEnd - 1);
        if (!TakesFileAway(source, destination, wanted)) kept += data.substr(at, destinationEnd + 1 - at);
        at = destinationEnd + 1;
    }
    kept += data.substr(at);
    return kept;
}

DWORD KeepFileAtRestart(std::wstring_view file) {
    const std::wstring full = ExpandFileName(file);
    TRegistryBytes read;
    DWORD error = 0;
    if (!RegistryReadValue(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, REG_MULTI_SZ, read, error))
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        // A value of an odd length is not the system's: it is left alone.
        if (read.size() % 2) return 0;
        const std::wstring data(reinterpret_cast<const wchar_t*>(read.data()), read.size() / 2);
        const std::wstring kept = QueueWithoutFile(data, full);
        if (kept.size() == data.size()) return 0;
        // No lock guards the value: what others appended since it was read
        // is kept by reading it again, up to the write.
        TRegistryBytes again;
        if (!RegistryReadValue(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, REG_MULTI_SZ, again, error))
            return error == ERROR_FILE_NOT_FOUND ? 0 : error;
        if (again != read) {
            read = std::move(again);
            continue;
        }
        const bool done = HoldsNoPair(kept)
                              ? RegistryDeleteValue(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, error)
                              : RegistryWriteValue(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, REG_MULTI_SZ,
                                                   kept.data(), DWORD(kept.size() * sizeof(wchar_t)), error);
        return done ? 0 : error;
    }
    return ERROR_RETRY;
}

}  // namespace kf
