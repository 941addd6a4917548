#include "workers/NativeOperations.h"

#include "engine/FileSearch.h"
#include "engine/LongPath.h"
#include "engine/NativeLog.h"
#include "engine/PathText.h"
#include "engine/RestartFiles.h"
#include "engine/ScriptVariables.h"
#include "engine/Text.h"
#include "engine/TraceLog.h"
#include "engine/Wow64.h"
#include "workers/NativeThread.h"

#include <windows.h>

namespace kf {

namespace {

// File work sees the setup's own platform, without redirection.
class TRedirectionOff {
public:
    TRedirectionOff() { DisableWow64Redirection(true); }
    ~TRedirectionOff() { RevertWow64Redirection(true); }
    TRedirectionOff(const TRedirectionOff&) = delete;
    TRedirectionOff& operator=(const TRedirectionOff&) = delete;
};

std::wstring Item(const TNativeItems& items, size_t index) { return index < items.size() ? items[index] : L""; }

void OperationLine(std::wstring_view details) { AppendLogLine(L"        < " + std::wstring(details) + L" >"); }

DWORD ResultOf(BOOL ok) { return ok ? 0 : GetLastError(); }

// The file's folder below SourceRoot, as a path below DestinationRoot.
std::wstring DestinationFolder(const std::wstring& file, const std::wstring& sourceRoot,
                               const std::wstring& destinationRoot) {
    std::wstring folder = ExtractFilePath(file);
    std::wstring relative = StartsWithText(folder, sourceRoot) ? folder.substr(sourceRoot.size()) : L"";
    return IncludeTrailingBackslash(destinationRoot + relative);
}

bool HasWildcard(std::wstring_view text) { return text.find_first_of(L"?*") != std::wstring_view::npos; }

// Where the new file goes: Target itself, or, for a target in use that
// cannot be set aside, a staging file that replaces it at the next restart.
std::wstring CopyDestination(const std::wstring& target) {
    bool moved = false;
    if (!DeleteOrRenameLockedFile(target, true, moved)) return target;
    std::wstring staging = CreateMoveLogFile();
    MoveFileOnReboot(staging, target);
    DeleteFileW(staging.c_str());
    RebootNeeded = true;
    return staging;
}

bool SameDrive(const std::wstring& a, const std::wstring& b) {
    return !ExtractFileDrive(a).empty() && SameText(ExtractFileDrive(a), ExtractFileDrive(b));
}

// A hard link when "NATIVE_HARDLINK" allows it and both lie on one drive,
// else a copy with progress.
DWORD CopyFileWithProgress(TNativeThread& thread, const std::wstring& source, const std::wstring& target) {
    if (IsTrueText(GetScriptVariable(L"NATIVE_HARDLINK")) && SameDrive(source, target) &&
        CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) {
        thread.AddNativeProgress(L"$IGNORE$", static_cast<long long>(GetFileSize64(source)));
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        return 0;
    }
    if (!CopyFileExW(source.c_str(), target.c_str(), TNativeThread::NativeCopyProgress, &thread, nullptr,
                     COPY_FILE_RESTARTABLE))
        return GetLastError();
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return 0;
}

// One copy or move attempt: with progress first, plainly when that fails.
DWORD CopyOrMoveOnce(TNativeThread& thread, const std::wstring& file, const std::wstring& destination, bool copy) {
    thread.BackupNativeProgress();
    thread.CopyProgressLast = 0;
    DWORD code = copy ? CopyFileWithProgress(thread, file, destination)
                      : ResultOf(MoveFileWithProgressW(file.c_str(), destination.c_str(),
                                                       TNativeThread::NativeCopyProgress, &thread,
                                                       MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
    if (code == 0) return 0;
    thread.RestoreNativeProgress();
    thread.AddNativeProgress(destination, thread.Delayed ? static_cast<long long>(GetFileSize64(file)) : 0);
    return copy ? ResultOf(CopyFileW(file.c_str(), destination.c_str(), FALSE))
                : ResultOf(MoveFileExW(file.c_str(), destination.c_str(),
                                       MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
}

// The result of one file of "Copy/Move Local Files".
enum class TFileOutcome { Done, Skipped, Stop };

TFileOutcome CopyOneLocalFile(TNativeThread& thread, const std::wstring& file, const std::wstring& folder,
                              const std::wstring& newName, bool copy) {
    if (!IsExistingFolder(folder) && !thread.PerformNested(L"Create Folder", ToCommaText({folder})))
        return TFileOutcome::Stop;
    std::wstring target = folder + (newName.empty() ? ExtractFileName(file) : newName);
    bool doCopy = true;
    if (thread.AskOverwrite(file, target, doCopy)) return TFileOutcome::Stop;
    if (!doCopy) return TFileOutcome::Skipped;
    std::wstring destination = CopyDestination(target);
    WriteNativeLogEntry(L"Create File", target);
    bool abort = false;
    // A copy that failed never counts as done because the destination exists.
    bool done = thread.RetryLoop(file + L"\r->\r" + destination,
                                 [&] { return CopyOrMoveOnce(thread, file, destination, copy); }, abort);
    if (done) {
        OperationLine(file + L" -> " + destination);
    } else {
        RemoveLastNativeLogEntry();
    }
    return abort ? TFileOutcome::Stop : TFileOutcome::Done;
}

}  // namespace

bool NativeCreateFolder(TNativeThread& thread, const TNativeItems& items) {
    TRedirectionOff redirection;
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
    TRedirectionOff redirection;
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
    TRedirectionOff redirection;
    std::wstring sourceRoot = IncludeTrailingBackslash(Item(items, 0));
    std::wstring mask = Item(items, 1);
    std::wstring destinationRoot = IncludeTrailingBackslash(Item(items, 2));
    bool copy = IsTrueText(Item(items, 3));
    std::wstring newName = Item(items, 5);
    if (HasWildcard(mask) || HasWildcard(newName)) newName.clear();
    std::wstring summary = sourceRoot + mask + L" -> " + destinationRoot;
    if (!thread.Delayed && !thread.AddNativeProgress(summary, 1048576)) return false;
    for (const auto& file : FindFilesByMask(sourceRoot + mask, IsTrueText(Item(items, 4)))) {
        auto outcome = CopyOneLocalFile(thread, file, DestinationFolder(file, sourceRoot, destinationRoot), newName, copy);
        if (outcome == TFileOutcome::Stop) return false;
    }
    OperationLine(summary);
    return true;
}

}  // namespace kf
