#include "engine/platform/RestartQueue.h"

#include "engine/core/Text.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"

namespace kf {

namespace {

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

// Calls Visit(source, destination, pair) for each whole pair of Data in
// order, Pair being its units with both nulls; gives where the pairs stop:
// the end of Data, the empty source that ends the list, as the session
// manager reads it, or a pair cut short.
template <typename TVisit>
size_t ForEachPair(std::wstring_view data, TVisit&& visit) {
    size_t at = 0;
    for (;;) {
        const size_t sourceEnd = data.find(L'\0', at);
        if (sourceEnd == std::wstring_view::npos || sourceEnd == at) return at;
        const size_t destinationEnd = data.find(L'\0', sourceEnd + 1);
        if (destinationEnd == std::wstring_view::npos) return at;
        visit(data.substr(at, sourceEnd - at), data.substr(sourceEnd + 1, destinationEnd - sourceEnd - 1),
              data.substr(at, destinationEnd + 1 - at));
        at = destinationEnd + 1;
    }
}

// The queue Name as stored: false (Error set) when it cannot be read,
// false with Error 0 when there is none.
bool ReadQueue(const wchar_t* name, DWORD& type, TRegistryBytes& bytes, DWORD& error) {
    if (RegistryReadAnyValue(HKEY_LOCAL_MACHINE, kRestartQueueKey, name, type, bytes, error)) return true;
    if (error == ERROR_FILE_NOT_FOUND) error = 0;
    return false;
}

// Whether Data is a list of whole pairs: it ends after one, or at the
// empty source that closes the list. A value of another type, of an odd
// length or with a pair cut short the session manager may read otherwise
// than this does.
bool IsWholeQueue(DWORD type, const TRegistryBytes& bytes, std::wstring_view data) {
    if (type != REG_MULTI_SZ || bytes.size() % 2) return false;
    const size_t end = ForEachPair(data, [](auto...) {});
    return end == data.size() || data[end] == L'\0';
}

// Takes File (in its queued form) off the queue Name: 0 when nothing of
// File is queued there any longer. A queue that is not whole is left as it
// is, an error when File may be in it.
DWORD KeepFileInQueue(const wchar_t* name, const std::wstring& full, std::vector<TRestartPair>* taken) {
    const std::wstring wanted = QueueForm(ExtendedLengthPath(full));
    DWORD type = 0, error = 0;
    TRegistryBytes read;
    if (!ReadQueue(name, type, read, error)) return error;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const std::wstring data(reinterpret_cast<const wchar_t*>(read.data()), read.size() / 2);
        if (!IsWholeQueue(type, read, data))
            return FindText(data, wanted.substr(kNtPrefix.size())) == std::wstring::npos ? 0 : ERROR_INVALID_DATA;
        std::vector<TRestartPair> pairs;
        const std::wstring kept = QueueWithoutFile(data, full, &pairs);
        if (pairs.empty()) return 0;
        // No lock guards the value: what others appended since it was read
        // is kept by reading it again, up to the write.
        DWORD typeAgain = 0;
        TRegistryBytes again;
        if (!ReadQueue(name, typeAgain, again, error)) return error;
        if (again != read || typeAgain != type) {
            read = std::move(again);
            type = typeAgain;
            continue;
        }
        const bool done = HoldsNoPair(kept)
                              ? RegistryDeleteValue(HKEY_LOCAL_MACHINE, kRestartQueueKey, name, error)
                              : RegistryWriteValue(HKEY_LOCAL_MACHINE, kRestartQueueKey, name, REG_MULTI_SZ,
                                                   kept.data(), DWORD(kept.size() * sizeof(wchar_t)), error);
        if (!done) return error;
        if (taken) taken->insert(taken->end(), pairs.begin(), pairs.end());
        return 0;
    }
    return ERROR_RETRY;
}

}  // namespace

std::wstring QueueWithoutFile(std::wstring_view data, std::wstring_view file, std::vector<TRestartPair>* taken) {
    const std::wstring wanted = QueueForm(ExtendedLengthPath(file));
    std::wstring kept;
    const size_t end = ForEachPair(data, [&](std::wstring_view source, std::wstring_view destination,
                                             std::wstring_view pair) {
        if (!TakesFileAway(source, destination, wanted))
            kept += pair;
        else if (taken)
            taken->push_back({std::wstring(source), std::wstring(destination)});
    });
    kept += data.substr(end);
    return kept;
}

DWORD KeepFileAtRestart(std::wstring_view file, std::vector<TRestartPair>* taken) {
    const std::wstring full = ExpandFileName(file);
    for (const wchar_t* queue : kRestartQueueValues) {
        if (const DWORD error = KeepFileInQueue(queue, full, taken)) return error;
    }
    return 0;
}

}  // namespace kf
