#include "engine/records/NativeBackups.h"

#include "engine/core/EngineValues.h"
#include "engine/core/Text.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/records/TrustedDeletion.h"

#include <atomic>

namespace kf {

namespace {

std::atomic<long long> backupCount{0};

std::wstring BackupFolder() {
    return Engine().SupportDir.empty() ? std::wstring() : Engine().SupportDir + L"backup";
}

// The folder as this run made it: a link put in its place is not followed.
bool IsPlainFolder(const std::wstring& folder) {
    DWORD attributes = GetFileAttributesW(ExtendedLengthPath(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

DWORD ResultOf(BOOL ok) { return ok ? 0 : GetLastError(); }

// A copy that is either whole under its name or not there: a partial
// backup must never go back over the original.
DWORD CopyWhole(const std::wstring& file, const std::wstring& backup) {
    const std::wstring partial = backup + L".part";
    DWORD code = ResultOf(CopyFileExW(ExtendedLengthPath(file).c_str(), ExtendedLengthPath(partial).c_str(), nullptr,
                                      nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_COPY_SYMLINK));
    if (code == 0) code = ResultOf(MoveFileExW(ExtendedLengthPath(partial).c_str(), ExtendedLengthPath(backup).c_str(), 0));
    if (code != 0) DeleteFileW(ExtendedLengthPath(partial).c_str());
    return code;
}

}  // namespace

std::wstring NewNativeBackupPath() {
    const std::wstring folder = BackupFolder();
    if (folder.empty()) return {};
    if (!IsExistingFolder(folder) && !CreatePrivateFolder(folder)) return {};
    if (!IsPlainFolder(folder)) return {};
    for (;;) {
        std::wstring path = folder + L"\\" + IntToText(++backupCount);
        if (GetFileAttributesW(ExtendedLengthPath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return path;
    }
}

DWORD KeepNativeBackup(const std::wstring& file, const std::wstring& backup) {
    if (backup.empty()) return ERROR_PATH_NOT_FOUND;
    if (MoveFileExW(ExtendedLengthPath(file).c_str(), ExtendedLengthPath(backup).c_str(), 0)) return 0;
    DWORD code = GetLastError();
    return code == ERROR_NOT_SAME_DEVICE ? CopyWhole(file, backup) : code;
}

DWORD PutNativeBackupBack(const std::wstring& backup, const std::wstring& file) {
    const std::wstring target = ExtendedLengthPath(file);
    // A read-only file in the way would refuse to be replaced.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return ResultOf(MoveFileExW(ExtendedLengthPath(backup).c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
}

void RemoveNativeBackups() {
    const std::wstring folder = BackupFolder();
    if (!folder.empty()) DeleteTrustedTree(folder);
}

void RemoveEmptyNativeBackupFolder() {
    const std::wstring folder = BackupFolder();
    if (!folder.empty()) RemoveDirectoryW(ExtendedLengthPath(folder).c_str());
}

}  // namespace kf
