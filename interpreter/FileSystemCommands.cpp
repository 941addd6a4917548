// The file system and its searches: "Does File/Folder Exist", "Is File
// Locked", "Get Temporary File", "Check Disk Space", "Delete Files
// Recursive", "Remove Directory", "Find All Files", and the update searches
// "Is Hotfix Installed" and "Find All Hotfixes".
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/SystemInfo.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/PermissionOverride.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/CommandWait.h"
#include "workers/FileSearchThread.h"
#include "workers/UpdateSearchThread.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

#include <windows.h>

namespace kf {

namespace {

void DoesFileOrFolderExist(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring path = ParamPath(run, 2);
    bool exists = !path.empty() && GetFileAttributesW(ExtendedLengthPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    SetCommandResult(run, VariableName(Param(run, 1)), BoolToText(exists));
}

// Locked: the file exists and another holder keeps it from being opened
// for exclusive reading and writing. A missing file is not locked.
void IsFileLocked(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring result = VariableName(Param(run, 2));
    UniqueHandle file(CreateFileW(ExtendedLengthPath(ParamPath(run, 1)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const DWORD error = file ? ERROR_SUCCESS : GetLastError();
    switch (error) {
    case ERROR_SUCCESS:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return SetCommandResult(run, result, L"FALSE");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return SetCommandResult(run, result, L"TRUE");
    default: ReportCommandFailure(run, result, SystemErrorText(error));
    }
}

// A new empty file of a unique name in the user's temporary folder, which
// the user's programs that are not elevated may change too: a script writes
// such a file and then runs or reads it, so an elevated run makes it in its
// support folder, which they cannot change.
void GetTemporaryFile(TScriptRun& run) {
    const std::wstring result = VariableName(Param(run, 1));
    const std::wstring folder = RunIsElevated() ? Engine().SupportDir : GetTempDirectory();
    wchar_t file[MAX_PATH];
    if (GetTempFileNameW(folder.c_str(), L"kf", 0, file) == 0)
        return ReportCommandFailure(run, result, SystemErrorText(GetLastError()));
    SetCommandResult(run, result, file);
}

// A path that names no volume leaves both counts 0.
void CheckDiskSpace(TScriptRun& run) {
    TRedirectionOffFrame frame;
    ULARGE_INTEGER available{}, total{};
    GetDiskFreeSpaceExW(ParamPathOnce(run, 2).c_str(), &available, &total, nullptr);
    ULONGLONG bytes = ParamFlag(run, 3) ? available.QuadPart : total.QuadPart;
    SetCommandResult(run, VariableName(Param(run, 1)), IntToText(static_cast<long long>(bytes)));
}

bool IsLink(const TFoundEntry& entry) { return entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT; }

std::vector<TFoundEntry> DeletionCandidates(const std::wstring& mask) {
    return SearchByMask(mask, {.Recursive = true, .IncludeFolders = true});
}

// Deletes the files, then the emptied folders, last found first. A link is
// removed as a link: nothing is changed through it. Failures leave the
// entry for the next pass to find.
void DeletionPass(const std::vector<TFoundEntry>& entries) {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!IsLink(*entry)) {
            OverrideFilePermissions(entry->Path, true);
            SetFileAttributesW(entry->Path.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        DeleteFileW(entry->Path.c_str());
    }
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) RemoveDirectoryW(entry->Path.c_str());
}

// Passes until one removes nothing more (or something else keeps adding
// entries): whatever resists stays.
void DeleteMatching(const std::wstring& mask) {
    std::vector<TFoundEntry> entries = DeletionCandidates(mask);
    while (!entries.empty()) {
        DeletionPass(entries);
        std::vector<TFoundEntry> left = DeletionCandidates(mask);
        if (left.size() >= entries.size()) break;
        entries = std::move(left);
    }
}

// Only a folder below a drive's or share's root is cleared: an empty or
// relative path would mean wherever the setup happens to stand, a root the
// whole volume. Such a path is passed over; one with a part that came out
// empty, which names the folder above the one meant, is a runtime error
// (RequireNamedParts).
bool RefusedTree(const TScriptRun& run, const std::wstring& folder) {
    const std::wstring bare = ExcludeTrailingBackslash(folder);
    const std::wstring drive = ExtractFileDrive(bare);
    if (!drive.empty() && bare.size() > drive.size() + 1 && bare[drive.size()] == L'\\') return false;
    TraceCommandNote(run, {L"refused to clear \"", folder, L"\""});
    return true;
}

void DeleteFilesRecursive(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring mask = ParamPathOnce(run, 1);
    if (RefusedTree(run, ExtractFilePath(mask))) return;
    RequireNamedParts(run, Param(run, 1), L"mask");
    DeleteMatching(mask);
}

// A folder that is itself a link loses the link only, never its target's content.
void RemoveDirectoryCommand(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring folder = ParamPathOnce(run, 1);
    if (RefusedTree(run, folder)) return;
    RequireNamedParts(run, Param(run, 1), L"folder");
    DWORD attributes = GetFileAttributesW(ExtendedLengthPath(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        DeleteMatching(IncludeTrailingBackslash(folder) + L"*.*");
    RemoveDirectoryW(folder.c_str());
}

// A cancelled search writes what it found so far (unless the run ends).
void FindAllFiles(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring result = VariableName(Param(run, 4));
    FindPath = ParamPath(run, 1);
    FindRecurse = ParamFlag(run, 2);
    FindIncludeFolders = ParamFlag(run, 3);
    FindResult.clear();
    WaitForCommandWorker(FindAllFilesWorker, WorkerWatchdogs().tfafTimer, std::make_shared<TFindAllFilesThread>());
    if (EndCommandWait(run, L"Cancel at Find-Files Time"))
        SetCommandResult(run, result, ToDelimitedText(FindResult, L'|'));
    FindResult.clear();
}

// One update search on its worker; why one failed goes to the trace. False
// when a cancel ended the run.
bool SearchUpdates(TScriptRun& run, bool checkOne) {
    HotfixCheckOne = checkOne;
    HotfixFound = TUpdateState::SearchFailed;
    HotfixResult.clear();
    // What stays when the worker was ended before it reported.
    HotfixError = L"the update search did not finish";
    WaitForCommandWorker(FindAllHotfixesWorker, WorkerWatchdogs().tfahTimer,
                         std::make_shared<TFindAllHotfixesThread>());
    if (!EndCommandWait(run, L"Cancel at Find-Hotfixes Time")) return false;
    if (!HotfixError.empty()) TraceCommandNote(run, HotfixError);
    return true;
}

void IsHotfixInstalled(TScriptRun& run) {
    const std::wstring result = VariableName(Param(run, 2));
    HotfixTitle = ParamText(run, 1);
    if (!SearchUpdates(run, true)) return;
    constexpr const wchar_t* kTexts[] = {L"TRUE", L"FALSE", L"ERROR"};
    SetCommandResult(run, result, kTexts[static_cast<int>(HotfixFound)]);
}

// A failed search is "ERROR", never the empty list of a machine that is up
// to date.
void FindAllHotfixes(TScriptRun& run) {
    const std::wstring result = VariableName(Param(run, 1));
    if (SearchUpdates(run, false))
        SetCommandResult(run, result, HotfixError.empty() ? ToDelimitedText(HotfixResult, L'|') : L"ERROR");
    HotfixResult.clear();
}

constexpr TCommandEntry kFileSystemCommands[] = {
    {L"Is File Locked", IsFileLocked},
    {L"Is Hotfix Installed", IsHotfixInstalled},
    {L"Get Temporary File", GetTemporaryFile},
    {L"Does File/Folder Exist", DoesFileOrFolderExist},
    {L"Check Disk Space", CheckDiskSpace},
    {L"Delete Files Recursive", DeleteFilesRecursive},
    {L"Remove Directory", RemoveDirectoryCommand},
    {L"Find All Files", FindAllFiles},
    {L"Find All Hotfixes", FindAllHotfixes},
};

}  // namespace

std::span<const TCommandEntry> FileSystemCommands() { return kFileSystemCommands; }

}  // namespace kf
