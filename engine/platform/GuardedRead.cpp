#include "engine/platform/GuardedRead.h"

#include "engine/core/PathText.h"
#include "engine/core/TextFile.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TrustedEntries.h"
#include "engine/platform/UserToken.h"

namespace kf {

namespace {

UniqueHandle OpenFolderItself(const std::wstring& path) {
    // Others may still read and write in it; nobody renames or deletes it.
    return UniqueHandle(CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool IsLink(const std::wstring& path, HANDLE entry) {
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD byName = GetFileAttributesW(path.c_str());
    return (byName != INVALID_FILE_ATTRIBUTES && (byName & FILE_ATTRIBUTE_REPARSE_POINT)) ||
           (GetFileInformationByHandle(entry, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
}

// What Act gives for Path while the way to it is held, or nothing (the last
// error says why) when TGuardedPath refuses that way.
template <typename TAct>
auto OnGuardedWay(std::wstring_view path, TAct act) -> decltype(act(path)) {
    TGuardedPath way(path);
    if (way.Error()) {
        SetLastError(way.Error());
        return {};
    }
    return act(path);
}

}  // namespace

TGuardedPath::TGuardedPath(std::wstring_view path) {
    if (!IsAdministrator()) return;
    const std::wstring full = ExpandFileName(path);
    const std::wstring root = ExtractFileDrive(full);
    if (root.empty()) return;
    const bool shutOut = ShutsOutUnelevated();
    for (size_t end = root.size(); end != std::wstring::npos; end = full.find(L'\\', end + 1)) {
        const std::wstring folder = full.substr(0, end) + (end == root.size() ? L"\\" : L"");
        UniqueHandle entry = OpenFolderItself(folder);
        if (!entry) {
            error_ = GetLastError();
            return;
        }
        if (!folders_.empty() && IsLink(folder, entry.Get()) &&
            (CheckTrustedEntry(folders_.back().Get(), shutOut) || CheckTrustedEntry(entry.Get(), shutOut))) {
            error_ = ERROR_REPARSE_ATTRIBUTE_CONFLICT;
            return;
        }
        folders_.push_back(std::move(entry));
    }
}

UniqueHandle OpenGuardedFile(std::wstring_view path) {
    if (!IsAdministrator())
        return UniqueHandle(CreateFileW(std::wstring(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return OnGuardedWay(path, OpenUnlinkedFile);
}

UniqueHandle OpenGuardedFileForWriting(std::wstring_view path) {
    return OnGuardedWay(path, OpenUnlinkedFileForWriting);
}

bool ReadGuardedFile(std::wstring_view path, std::string& bytes) {
    if (!IsAdministrator()) return ReadWholeFile(path, bytes);
    return OnGuardedWay(path, [&bytes](std::wstring_view way) { return ReadUnlinkedFile(way, bytes); });
}

}  // namespace kf
