#include "engine/records/RestartFiles.h"

#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"

#include <windows.h>

namespace kf {

std::atomic<bool> RebootNeeded{false};

namespace {

// Locked: it cannot be opened without sharing, or it survives the deletion
// (it then gets its own permissions back).
bool DeleteUnlessLocked(const std::wstring& path, TSavedSecurity& backup) {
    std::wstring longPath = ExtendedLengthPath(path);
    {
        UniqueHandle file(CreateFileW(longPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return true;
    }
    // A file with other names keeps its attributes: they are theirs too.
    if (!HasOtherNames(longPath)) ClearEntryAttributes(longPath);
    DeleteFileW(longPath.c_str());
    if (!IsExistingFile(path)) return false;
    RestorePermissions(backup, {}, true);
    return true;
}

}  // namespace

std::wstring FirstFreeNumberedName(std::wstring_view path) {
    for (long long n = 0;; ++n) {
        std::wstring candidate = std::wstring(path) + L"." + IntToText(n);
        if (!EntryExistsLongPath(candidate)) return candidate;
    }
}

bool DeleteOrRenameLockedFile(std::wstring_view path, bool setAside, bool& moved, TSavedSecurity* backup) {
    moved = false;
    std::wstring file(path);
    if (!IsExistingFile(file)) return false;
    TSavedSecurity saved = OverrideFilePermissions(file);
    bool locked = DeleteUnlessLocked(file, saved);
    if (backup) *backup = std::move(saved);
    if (!setAside || !locked) return locked;
    std::wstring aside = FirstFreeNumberedName(file);
    if (!MoveFileExW(ExtendedLengthPath(file).c_str(), ExtendedLengthPath(aside).c_str(), 0)) return true;
    moved = true;
    DeleteFileOnReboot(aside);
    return false;
}

void MoveFileOnReboot(std::wstring_view source, std::wstring_view dest) {
    std::wstring from(source), to(dest);
    // The outcome is not reported: the restart does what it can.
    if (to.empty()) {
        MoveFileExW(from.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    } else {
        MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING);
    }
}

std::wstring CreateMoveLogFile() {
    std::wstring path = FirstFreeNumberedName(GetProductCacheFolder() + L"move");
    AppendUtf8Lines(path, {});
    return path;
}

std::wstring RunOnceRegistrationCommand(std::wstring_view program, std::wstring_view file) {
    std::wstring quoted = L"\"" + std::wstring(file) + L"\"";
    if (SameText(ExtractFileExtNoDot(file), L"exe")) return quoted + L" /regserver";
    return std::wstring(program) + L" " + quoted + L" /s";
}

// The value is in the undo record before it is written, after the file's
// own entry: a rollback or the product's removal withdraws it before the
// file goes, so that the next log-on never registers a file others could
// put in its place. It is written in the view the record's replay takes.
DWORD ScheduleRunOnceRegistration(std::wstring_view program, std::wstring_view file) {
    const TRegistryViewScope view;
    // The first group of a new GUID: eight hex digits, unique enough.
    const std::wstring name = NewGuidText().substr(1, 8);
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\";
    const std::wstring command = RunOnceRegistrationCommand(program, file);
    const HKEY root = ProductRegistrationRoot();
    WriteNativeLogEntry(L"Write Registry", ToCommaText({RootKeyText(root) + L"|", key, name, command}));
    DWORD error = 0;
    if (RegistryWriteString(root, key, name, command, error)) return 0;
    RemoveLastNativeLogEntry();
    return error ? error : DWORD(ERROR_WRITE_FAULT);
}

}  // namespace kf
