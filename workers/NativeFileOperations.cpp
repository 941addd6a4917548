#include "workers/NativeOperations.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/ThreadScope.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/FileDigest.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/InheritedAccess.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateStaging.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/RestartQueue.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeBackups.h"
#include "engine/records/NativeLog.h"
#include "engine/records/PermissionOverride.h"
#include "engine/records/RestartFiles.h"
#include "workers/NativeThread.h"
#include "workers/ReplacedFile.h"
#include "workers/Wow64Scope.h"

#include <windows.h>

#include <unordered_set>

namespace kf {

namespace {

constexpr std::wstring_view kNewHeader = L"NEWHEADER";
constexpr wchar_t kSharedDllsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

DWORD ResultOf(BOOL ok) { return ok ? 0 : GetLastError(); }

// The file's folder below SourceRoot ("" or ending in a backslash).
std::wstring SourceRelativeFolder(const std::wstring& file, const std::wstring& sourceRoot) {
    std::wstring folder = ExtractFilePath(file);
    return StartsWithText(folder, sourceRoot) ? folder.substr(sourceRoot.size()) : L"";
}

bool HasWildcard(std::wstring_view text) { return text.find_first_of(L"?*") != std::wstring_view::npos; }

// Where the new file goes: Target itself, or, for a target in use that
// cannot be set aside, a staging file that replaces it at the next restart.
// Backup receives the target's permissions when they were overridden.
std::wstring CopyDestination(const std::wstring& target, TSavedSecurity& backup) {
    bool moved = false;
    if (!DeleteOrRenameLockedFile(target, true, moved, &backup)) return target;
    std::wstring staging;
    try {
        staging = CreateMoveLogFile();
    } catch (const EEngineError& error) {
        // No product cache to stage in that others cannot change: the copy
        // over the file in use then fails as such.
        AppendLogLine({L"      ", error.Message()});
        return target;
    }
    MoveFileOnReboot(staging, target);
    DeleteFileW(staging.c_str());
    RebootNeeded = true;
    return staging;
}

bool SameDrive(const std::wstring& a, const std::wstring& b) {
    return !ExtractFileDrive(a).empty() && SameText(ExtractFileDrive(a), ExtractFileDrive(b));
}

// Clears the new file's attributes through the handle the copy holds: a
// second opening of the file by its path costs more than the rest of a small
// file's copy. A source the system may give read-only, hidden or system
// attributes again when the copy ends is left to the caller.
bool ResetCopiedAttributes(HANDLE source, HANDLE target) {
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD reappliable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (!GetFileInformationByHandle(source, &info) || (info.dwFileAttributes & reappliable)) return false;
    FILE_BASIC_INFO basic{};  // zero times leave the times as they are
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(target, FileBasicInfo, &basic, sizeof basic);
}

struct TFileCopy {
    TNativeThread& Thread;
    bool AttributesReset = false;
};

DWORD CALLBACK FileCopyProgress(LARGE_INTEGER total, LARGE_INTEGER transferred, LARGE_INTEGER streamSize,
                                LARGE_INTEGER streamTransferred, DWORD stream, DWORD reason, HANDLE source,
                                HANDLE target, LPVOID data) {
    auto* copy = static_cast<TFileCopy*>(data);
    if (reason == CALLBACK_STREAM_SWITCH && stream == 1 && !copy->AttributesReset)
        copy->AttributesReset = ResetCopiedAttributes(source, target);
    return TNativeThread::NativeCopyProgress(total, transferred, streamSize, streamTransferred, stream, reason,
                                             source, target, &copy->Thread);
}

// The lists new files get in the target folders of the running "Install
// Files", each folder read once; none outside one (each file reads its own).
thread_local TNewFileAccessCache* commandAccess = nullptr;

// An installed file that is the setup's own private staging copy, which
// nothing else uses, moved into place; media beside the setup or a cache
// kept for later runs is copied. Where it cannot be moved, it is copied.
bool MoveStagedFile(const std::wstring& source, const std::wstring& target, uint64_t& size) {
    if (!IsTrueText(GetScriptVariable(L"NATIVE_HARDLINK")) || !SameDrive(source, target) ||
        !TakePrivateStagingFile(source))
        return false;
    TNewFileAccessCache single;
    const TNewFileAccess* access = (commandAccess ? commandAccess : &single)->Find(ExtractFilePath(target));
    return access && MoveStagingFileIntoPlace(source, target, *access, size) == 0;
}

// Whether a copy of Source carries attributes of its own that the new file
// must not keep.
bool SourceHasOwnAttributes(const std::wstring& source) {
    DWORD attributes = GetFileAttributesW(source.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || HasOwnAttributes(attributes);
}

// A payload file's staging copy moved into place where that is safe, else
// a copy with progress: a file of the payload that "Copy/Move Local Files"
// copies stays where it is, since the script may still use it there.
// Either way the new file has normal attributes and its folder's access
// list. A target known not to be there (Absent) is created as a new file:
// asked to replace one, the system first looks for it, which for a missing
// name lists its whole folder under some file systems.
DWORD CopyFileWithProgress(TNativeThread& thread, const std::wstring& source, const std::wstring& target,
                           bool absent, bool payload) {
    uint64_t size = 0;
    if (payload && MoveStagedFile(source, target, size)) {
        thread.AddNativeProgress(L"$IGNORE$", static_cast<long long>(size));
        return 0;
    }
    TFileCopy copy{thread};
    const DWORD flags = COPY_FILE_RESTARTABLE | (absent ? COPY_FILE_FAIL_IF_EXISTS : 0);
    if (!CopyFileExW(source.c_str(), target.c_str(), FileCopyProgress, &copy, nullptr, flags)) return GetLastError();
    // Without the progress routine's handle, the file is opened once more,
    // but only when the copy took over attributes to clear.
    if (!copy.AttributesReset && SourceHasOwnAttributes(source))
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return 0;
}

// One copy or move attempt: with progress first, plainly when that fails
// for any reason but a cancel (a target that turned up after all included).
// A staging copy moved into place for an earlier target is copied from
// there.
DWORD CopyOrMoveOnce(TNativeThread& thread, const std::wstring& source, const std::wstring& destination, bool copy,
                     bool absent, bool payload) {
    UniqueHandle held;
    const std::wstring moved = copy ? OpenMovedStagingFile(source, held) : std::wstring();
    const std::wstring& file = moved.empty() ? source : moved;
    thread.BackupNativeProgress();
    thread.CopyProgressLast = 0;
    DWORD code = copy ? CopyFileWithProgress(thread, file, destination, absent, payload)
                      : ResultOf(MoveFileWithProgressW(file.c_str(), destination.c_str(),
                                                       TNativeThread::NativeCopyProgress, &thread,
                                                       MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
    if (code == 0) return 0;
    thread.RestoreNativeProgress();
    if (!thread.AddNativeProgress(destination, thread.Delayed ? static_cast<long long>(GetFileSize64(file)) : 0))
        return code;
    return copy ? ResultOf(CopyFileW(file.c_str(), destination.c_str(), FALSE))
                : ResultOf(MoveFileExW(file.c_str(), destination.c_str(),
                                       MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
}


// The undo record of a placed file: none (permanent, or counted as shared),
// "Create File", kCreateFileWhereNoneWas for a file of a line that keeps
// an existing one, or "Move File" for a file moved from its source.
enum class TRecord { None, Create, CreateWhereNoneWas, Move };

bool IsInUse(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED;
}

}  // namespace

TCopyOutcome KeepReplacedFile(TNativeThread& thread, const std::wstring& target, TReplaced& replaced) {
    replaced.Backup = NewNativeBackupPath();
    WriteNativeLogEntry(L"Replace File", ToCommaText({target, replaced.Backup}));
    replaced.Security = OverrideFilePermissions(target);
    DWORD code = 0;
    bool abort = false;
    bool done = thread.RetryLoop(target, [&] { return code = KeepNativeBackup(target, replaced.Backup); }, abort,
                                 [&] { return IsInUse(code); });
    if (done && code == 0) {
        // Moved, the file takes its security along into the backup; copied
        // from another volume, it stays for the copy step to replace.
        if (replaced.Security && !IsExistingFile(target))
            replaced.Security->ObjectName = replaced.Backup;
        else
            RestorePermissions(replaced.Security);
        return TCopyOutcome::Copied;
    }
    RestorePermissions(replaced.Security);
    RemoveLastNativeLogEntry();
    replaced.Backup.clear();
    if (done) return TCopyOutcome::Copied;
    return abort ? TCopyOutcome::Stop : TCopyOutcome::NotCopied;
}

bool PutReplacedFileBack(const std::wstring& target, TReplaced& replaced) {
    if (replaced.Backup.empty() || !IsExistingFile(replaced.Backup)) return true;
    if (PutNativeBackupBack(replaced.Backup, target) != 0) return false;
    if (replaced.Security) replaced.Security->ObjectName = target;
    RestorePermissions(replaced.Security);
    return true;
}

namespace {

// The undo entries of a placed file after the one that names its backup
// (KeptAside): a target in use that waits for the restart in a staging
// file gets a "Replace File" naming that file (the rollback deletes it and
// the target stays as it was); a new file its "Create File"; a moved file
// its "Move File". Returns how many were written.
size_t WriteRecords(TRecord record, bool targetExists, bool keptAside, const std::wstring& source,
                    const std::wstring& target, const std::wstring& destination) {
    if (record == TRecord::None) return 0;
    const bool staged = targetExists && !keptAside && destination != target;
    if (staged) WriteNativeLogEntry(L"Replace File", ToCommaText({target, L"", destination}));
    if (record == TRecord::Move) {
        WriteNativeLogEntry(L"Move File", ToCommaText({destination, source}));
        return staged ? 2 : 1;
    }
    if (staged || keptAside) return staged ? 1 : 0;
    // The installed file holds the source's bytes: their digest tells the
    // undo whether the user changed it since.
    if (record == TRecord::CreateWhereNoneWas)
        WriteNativeLogEntry(kCreateFileWhereNoneWas, ToCommaText({target, FileSha256(source)}));
    else
        WriteNativeLogEntry(L"Create File", target);
    return 1;
}

// The copy step every file operation shares: overwrite decision, a
// replaced target kept aside (when recorded) or, in use, replaced at the
// next restart, the undo records before the copy, the retry loop; a file
// recorded as moved is moved, any other copied. TargetExists is what the
// caller just found: a target that is not there needs neither the overwrite
// decision nor setting aside, and asking the system again costs a search
// of its folder per file. The target's folder is there already. Payload
// tells a file the setup installs from its payload.
TCopyOutcome PlaceFile(TNativeThread& thread, const std::wstring& source, const std::wstring& target,
                       bool targetExists, TRecord record, bool payload, const std::wstring& details,
                       std::wstring& destination) {
    bool doCopy = true;
    if (targetExists && thread.AskOverwrite(source, target, doCopy)) return TCopyOutcome::Stop;
    // Written, staged or kept, the target is the product's from here on.
    if (!KeepPlacedFile(thread, target)) return TCopyOutcome::Stop;
    if (!doCopy) return TCopyOutcome::Kept;
    TReplaced replaced;
    if (targetExists && record != TRecord::None) {
        TCopyOutcome kept = KeepReplacedFile(thread, target, replaced);
        if (kept != TCopyOutcome::Copied) return kept;
    }
    TSavedSecurity security = std::move(replaced.Security);
    destination = targetExists && IsExistingFile(target) ? CopyDestination(target, security) : target;
    const bool absent = !targetExists && destination == target;
    const bool keptAside = !replaced.Backup.empty();
    const size_t records = WriteRecords(record, targetExists, keptAside, source, target, destination);
    bool abort = false;
    // A copy that failed never counts as done because the destination exists.
    const bool copy = record != TRecord::Move;
    // The error names what is wrong: a source that is not there (a data
    // folder left behind), else the destination. The retry loop reads it
    // after each try.
    std::wstring named = details + destination;
    const auto place = [&] {
        const DWORD code = CopyOrMoveOnce(thread, source, destination, copy, absent, payload);
        const bool lost = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        named = lost && !FileExistsLongPath(source) ? source : details + destination;
        return code;
    };
    if (thread.RetryLoop(named, place, abort)) {
        // The new file, and the replaced one wherever it is, get the former permissions.
        RestorePermissions(security, security && security->ObjectName == destination ? L"" : destination);
        return TCopyOutcome::Copied;
    }
    replaced.Security = std::move(security);
    const bool restored = PutReplacedFileBack(target, replaced);
    // A copy cut short by a cancel keeps its records: the rollback removes
    // whatever it left.
    if (!thread.Terminated()) {
        for (size_t i = 0; i < records + (keptAside && restored ? 1 : 0); ++i) RemoveLastNativeLogEntry();
    }
    return abort ? TCopyOutcome::Stop : TCopyOutcome::NotCopied;
}

// Hidden and system folders are copied as such. Read-only is not taken
// over: it would keep the undo from removing the folder.
DWORD CopyFolderAttributes(const std::wstring& source, const std::wstring& destination) {
    DWORD attributes = GetFileAttributesW(source.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    attributes &= FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return attributes ? ResultOf(SetFileAttributesW(destination.c_str(), attributes)) : 0;
}

// The destination folder of the files of Relative, created when missing;
// each level created here gets the attributes of its source folder.
bool CreateDestinationFolder(TNativeThread& thread, const std::wstring& relative, const std::wstring& sourceRoot,
                             const std::wstring& destinationRoot) {
    std::wstring folder = destinationRoot + relative;
    if (IsExistingFolder(folder)) return true;
    std::vector<std::wstring> missing;
    for (std::wstring level = relative; !level.empty() && !IsExistingFolder(destinationRoot + level);
         level = ExtractFilePath(ExcludeTrailingBackslash(level)))
        missing.push_back(level);
    if (!thread.PerformNested(L"Create Folder", ToCommaText({folder}))) return false;
    for (const std::wstring& level : missing) {
        bool abort = false;
        thread.RetryLoop(destinationRoot + level,
                         [&] { return CopyFolderAttributes(sourceRoot + level, destinationRoot + level); }, abort);
        if (abort) return false;
    }
    return true;
}

bool CopyOneLocalFile(TNativeThread& thread, const std::wstring& file, const std::wstring& folder,
                      const std::wstring& newName, bool copy) {
    std::wstring target = folder + (newName.empty() ? ExtractFileName(file) : newName);
    std::wstring destination;
    auto outcome = PlaceFile(thread, file, target, IsExistingFile(target), copy ? TRecord::Create : TRecord::Move,
                             false, file + L"\r->\r", destination);
    if (outcome == TCopyOutcome::Copied) OperationLine(file + L" -> " + destination);
    return outcome != TCopyOutcome::Stop;
}

}  // namespace

// The compiled script gives each file a group of its own under the same
// id: every group of the id counts.
std::vector<std::pair<std::wstring, std::wstring>> NativeHeaderFiles(std::wstring_view id) {
    const auto& lines = Engine().Script.PayloadHeaders.Lines();
    std::vector<std::pair<std::wstring, std::wstring>> files;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] != id || lines[i + 1] != kNewHeader) continue;
        size_t k = i + 2;
        for (; k + 1 < lines.size() && lines[k] != kNewHeader && lines[k + 1] != kNewHeader; k += 2)
            files.emplace_back(lines[k], lines[k + 1]);
        i = k - 2;
    }
    return files;
}

namespace {

DWORD IncrementSharedCount(const std::wstring& target, bool existedBefore) {
    DWORD count = 0, error = 0;
    bool counted = RegistryReadDWord(HKEY_LOCAL_MACHINE, kSharedDllsKey, target, count, error);
    count = counted ? count + 1 : existedBefore ? 2 : 1;
    RegistryWriteDWord(HKEY_LOCAL_MACHINE, kSharedDllsKey, target, count, error);
    return error;
}

// Counted tells whether the count went up (and its undo was recorded).
bool ShareFile(TNativeThread& thread, const std::wstring& target, bool existedBefore, bool selfRegister,
               bool permanent, bool& counted) {
    std::wstring object = L"HKEY_LOCAL_MACHINE\\" + std::wstring(kSharedDllsKey) + L"\\" + target;
    ApplyRegistryView();
    bool abort = false;
    bool done = thread.RetryLoop(object, [&] { return IncrementSharedCount(target, existedBefore); }, abort);
    UseRegistryView32();
    counted = done;
    if (abort) return false;
    if (done && !permanent)
        WriteNativeLogEntry(selfRegister ? L"Share Self Registering File" : L"Share File", target);
    AppendLogLine({L"          < share ", target, L" >"});
    return thread.AddNativeProgress(object, 0);
}

bool SetInstalledAttributes(TNativeThread& thread, const std::wstring& target, const std::wstring& destination,
                            DWORD attributes) {
    if (attributes == FILE_ATTRIBUTE_NORMAL) return true;
    bool abort = false;
    thread.RetryLoop(destination, [&] { return ResultOf(SetFileAttributesW(destination.c_str(), attributes)); },
                     abort);
    if (!abort) AppendLogLine({L"          < attributes ", target, L" >"});
    return !abort;
}

// The target folders of one "Install Files": a folder it made holds only the
// files it put there, so a new file in it needs no search for an existing
// one of its name (a search that lists the whole folder under some file
// systems), and a folder just found there is not asked for again.
class TTargetFolders {
public:
    // Makes Folder when missing, as the copy step would.
    bool Ensure(TNativeThread& thread, const std::wstring& folder) {
        if (folder == known_) return true;
        if (!IsExistingFolder(folder)) {
            if (!thread.PerformNested(L"Create Folder", ToCommaText({folder}))) return false;
            made_.insert(UpperCase(folder));
        }
        known_ = folder;
        return true;
    }
    // Whether Target may already be there; each target counts as there
    // once this command has placed it.
    bool MayExist(const std::wstring& target) {
        if (!made_.contains(UpperCase(ExtractFilePath(target)))) return true;
        return !placed_.insert(UpperCase(target)).second;
    }

private:
    std::wstring known_;
    std::unordered_set<std::wstring> made_, placed_;
};

}  // namespace

bool NativeCreateFolder(TNativeThread& thread, const TNativeItems& items) {
    TForcedWow64Off redirection;
    std::wstring folder = Item(items, 0);
    if (!thread.AddNativeProgress(folder, 1024)) return false;
    WriteNativeLogEntry(L"Create Folder", folder);
    bool abort = false;
    bool done = thread.RetryLoop(
        folder, [&] { return ForceDirectoriesLongPath(folder) ? 0 : GetLastError(); }, abort,
        [&] { return IsExistingFolder(folder); });
    if (done) {
        OperationLine(folder);
    } else {
        RemoveLastNativeLogEntry();
    }
    return !abort;
}

bool NativeDeleteFiles(TNativeThread& thread, const TNativeItems& items) {
    TForcedWow64Off redirection;
    std::wstring path = IncludeTrailingBackslash(Item(items, 0)) + Item(items, 1);
    if (!thread.AddNativeProgress(path, 102400)) return false;
    auto files = FindFilesByMask(path, false);
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        std::wstring longPath = ExtendedLengthPath(*file);
        // Failures are not reported: what cannot be deleted stays.
        SetFileAttributesW(longPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(longPath.c_str());
    }
    OperationLine(path);
    return true;
}

bool NativeCopyMoveLocalFiles(TNativeThread& thread, const TNativeItems& items) {
    TForcedWow64Off redirection;
    std::wstring sourceRoot = IncludeTrailingBackslash(Item(items, 0));
    std::wstring mask = Item(items, 1);
    std::wstring destinationRoot = IncludeTrailingBackslash(Item(items, 2));
    bool copy = IsTrueText(Item(items, 3));
    std::wstring newName = Item(items, 5);
    if (HasWildcard(mask) || HasWildcard(newName)) newName.clear();
    std::wstring summary = sourceRoot + mask + L" -> " + destinationRoot;
    if (!thread.Delayed && !thread.AddNativeProgress(summary, 1048576)) return false;
    for (const auto& file : CollectFilesByMask(sourceRoot + mask, IsTrueText(Item(items, 4)))) {
        // A cancel stops the list; the rollback undoes what was done.
        if (thread.Terminated()) return false;
        std::wstring relative = SourceRelativeFolder(file, sourceRoot);
        if (!CreateDestinationFolder(thread, relative, sourceRoot, destinationRoot) ||
            !CopyOneLocalFile(thread, file, destinationRoot + relative, newName, copy))
            return false;
    }
    OperationLine(summary);
    return true;
}

bool NativeInstallFiles(TNativeThread& thread, const TNativeItems& items) {
    thread.CountCopiedBytes = true;
    TForcedWow64Off redirection;
    TNewFileAccessCache folderAccess;
    TThreadScope access(commandAccess, &folderAccess);
    bool vital = IsTrueText(Item(items, 5)), shared = IsTrueText(Item(items, 7));
    bool permanent = IsTrueText(Item(items, 8)), keepExisting = IsTrueText(Item(items, 9));
    DWORD attributes = FILE_ATTRIBUTE_NORMAL | (IsTrueText(Item(items, 2)) ? FILE_ATTRIBUTE_READONLY : 0) |
                       (IsTrueText(Item(items, 3)) ? FILE_ATTRIBUTE_HIDDEN : 0) |
                       (IsTrueText(Item(items, 4)) ? FILE_ATTRIBUTE_SYSTEM : 0);
    TTargetFolders folders;
    const auto files = NativeHeaderFiles(Item(items, 0));
    // A vital line whose header the payload lacks would install nothing:
    // that is an error, reported through the error policy; nothing can be
    // tried again.
    if (files.empty() && vital) {
        bool retry = false;
        thread.HandleOperationError(L"The setup's payload holds no files for the header \"" + Item(items, 0) + L"\"",
                                    retry, ERROR_FILE_NOT_FOUND);
        return false;
    }
    for (const auto& [path, subfolder] : files) {
        std::wstring source = NativeSourceFolder() + path;
        std::wstring target =
            IncludeTrailingBackslash(IncludeTrailingBackslash(Item(items, 1)) + subfolder) + ExtractFileName(source);
        if (!thread.AddNativeProgress(target, 0) || !folders.Ensure(thread, ExtractFilePath(target))) return false;
        bool existed = folders.MayExist(target) && IsExistingFile(target);
        if (keepExisting && existed) {
            if (!KeepPlacedFile(thread, target)) return false;
            continue;
        }
        std::wstring destination;
        const TRecord record = permanent || shared ? TRecord::None
                               : keepExisting      ? TRecord::CreateWhereNoneWas
                                                   : TRecord::Create;
        auto outcome = PlaceFile(thread, source, target, existed, record, true, L"", destination);
        if (outcome == TCopyOutcome::Stop || (outcome == TCopyOutcome::NotCopied && vital)) return false;
        // A shared file left as it was is still used by this product: its
        // count goes up, or the first product's removal would delete it.
        bool counted = true;
        if (outcome != TCopyOutcome::Copied) {
            if (shared && existed && !ShareFile(thread, target, existed, false, permanent, counted)) return false;
            continue;
        }
        const bool selfRegister = IsTrueText(Item(items, 6));
        if (selfRegister && !SelfRegisterFile(thread, target, destination != target, !permanent && !shared))
            return false;
        const bool sharing = !shared || ShareFile(thread, target, existed, selfRegister, permanent, counted);
        // A new shared file has no undo record of its own but its count's:
        // without the count, it is taken back, or no rollback would remove it.
        if (!counted && !existed && !permanent) DeleteFileW(ExtendedLengthPath(destination).c_str());
        if (!sharing) return false;
        if (!counted) continue;
        if (!SetInstalledAttributes(thread, target, destination, attributes)) return false;
        OperationLine(target);
    }
    return true;
}

bool CopyPayloadFile(TNativeThread& thread, const std::wstring& source, const std::wstring& target, bool& copied,
                     bool recorded) {
    std::wstring folder = ExtractFilePath(target);
    if (!IsExistingFolder(folder) && !thread.PerformNested(L"Create Folder", ToCommaText({folder}))) return false;
    std::wstring destination;
    auto outcome = PlaceFile(thread, source, target, IsExistingFile(target), recorded ? TRecord::Create : TRecord::None,
                             true, L"", destination);
    copied = outcome == TCopyOutcome::Copied;
    return outcome != TCopyOutcome::Stop;
}

// The pairs taken off are recorded, for a rollback to queue them again:
// those of the queue also when its second part then failed and the error
// was ignored or ended the run.
bool KeepPlacedFile(TNativeThread& thread, const std::wstring& target) {
    std::vector<TRestartPair> taken;
    bool abort = false;
    thread.RetryLoop(target, [&] { return KeepFileAtRestart(target, &taken); }, abort);
    if (taken.empty()) return !abort;
    std::vector<std::wstring> fields = {target};
    for (const TRestartPair& pair : taken) fields.insert(fields.end(), {pair.Source, pair.Destination});
    WriteNativeLogEntry(kKeepFileAtRestart, ToCommaText(fields));
    return !abort;
}

std::wstring NativeSourceFolder() { return IncludeTrailingBackslash(GetScriptVariable(L"DATADIR")); }

}  // namespace kf
