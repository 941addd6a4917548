#include "workers/ExtractMediaThread.h"

#include <shlobj.h>

#include <atomic>
#include <utility>
#include <vector>

#include "archive/MemberNames.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/ThreadScope.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/PrivateStaging.h"
#include "engine/platform/ShellFolders.h"
#include "engine/platform/SystemError.h"
#include "engine/records/CacheCopy.h"
#include "engine/records/ProductCache.h"
#include "engine/records/TrustedDeletion.h"
#include "workers/ArchiveRequests.h"
#include "workers/ArchiveThreads.h"
#include "workers/SevenZipWrap.h"
#include "workers/WorkerSlots.h"

namespace kf {

TExtractMediaInputs ExtractMediaInputs;
TExtractMediaOutcome ExtractMediaOutcome;

namespace {

constexpr int kCopyAttempts = 3;

std::atomic<HWND> progressWindow{nullptr};
// The caption is read by the library's threads while the worker runs.
std::wstring progressCaption;

BOOL ZOV_API ExtractMediaProgress(const wchar_t* name, int64_t done, int64_t total) {
    const int32_t percent = ArchivePercent(done, total);
    return ReportArchiveProgress(progressCaption + L"\r" + MemberProgressText(name, percent), percent,
                                 progressWindow.load());
}

TFileCopier privateCopier = CopyFileW;

// The system's reason why Path cannot be opened for reading as CopyFileW
// opens its source; 0 when it can.
DWORD ReadFailure(const std::wstring& path) {
    const HANDLE file = CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

bool IsReparsePoint(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(ExtendedLengthPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring StagingRoot() { return IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA)) + L"vryn"; }

// A new folder of a random name under the common application data folder's
// "vryn", that only the setup's user and the system can reach: nobody can
// plant files or links in it before or during the extraction. The root must
// be private too (its owner could otherwise swap the staging folder for a
// link); one that another account made first, or a link, is not used: the
// staging folder is then a new private folder beside it, so that nobody can
// stop the machine's web setups by making the root first. Empty when it
// cannot be made. Another setup that removed the root as its extraction
// ended, between the root's check and the folder's making, costs one more
// attempt.
std::wstring CreateStagingFolder() {
    const std::wstring root = StagingRoot();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool rootUsable = UsePrivateFolder(root);
        const std::wstring folder = root + (rootUsable ? L"\\" : L"-") + NewGuidText();
        if (!rootUsable) AppendLogLine({L"      Staging root refused, others may change it: ", root});
        if (CreatePrivateFolder(folder)) return folder + L"\\";
        if (GetLastError() != ERROR_PATH_NOT_FOUND) break;
    }
    return {};
}

// The staging folder with everything in it, and the root once nothing is
// left in it (another setup's staging folder keeps it), so that no empty
// folder of a setup stays behind in the common application data.
void RemoveStagingFolder(const std::wstring& staging) {
    DeleteTrustedTree(staging);
    const std::wstring root = StagingRoot();
    if (SameText(ExtractFilePath(ExcludeTrailingBackslash(staging)), root + L"\\")) RemoveDirectoryW(root.c_str());
}

void ClearAndDelete(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

// Links or copies a staged file; a link in the staging folder is not
// followed.
bool LinkOrCopyStaged(const std::wstring& from, const std::wstring& to) {
    return !IsReparsePoint(from) && HardLinkOrCopyFile(from, to, false);
}

// Set while this thread places what it extracted for a build that removes
// its downloads at the end of the run: the files moved then are the
// setup's own private copies (they keep the staging folder's access list)
// that nothing after this run uses, which the native engine may link.
thread_local bool movesPrivateCopies = false;

bool MoveStaged(const std::wstring& from, const std::wstring& to) {
    if (IsReparsePoint(from) || !MoveFileW(from.c_str(), to.c_str())) return false;
    if (movesPrivateCopies) AddPrivateStagingFile(to);
    return true;
}

// Moved files by their lower-cased source, so that a member assigned to two
// subfolders can be brought back from where the first one went.
class TMovedFiles {
public:
    void Add(const std::wstring& source, const std::wstring& target) {
        moved_.emplace_back(LowerCase(source), LowerCase(target));
    }
    // Restores Source from its earlier destination when it is gone: as a
    // copy, never a link. A link would make the two destinations one file,
    // which the native engine, taking each for a staging copy of its own,
    // would move into two places, giving both the list of the later one and
    // leaving the first installed file reachable from the data folder.
    void Restore(const std::wstring& source, bool extended) const {
        const std::wstring checked = extended ? ExtendedLengthPath(source) : source;
        if (IsExistingFile(checked)) return;
        const std::wstring lower = LowerCase(source);
        for (const auto& [from, to] : moved_)
            if (from == lower) {
                CopyFileW(to.c_str(), source.c_str(), FALSE);
                return;
            }
    }

private:
    std::vector<std::pair<std::wstring, std::wstring>> moved_;
};

// One pass of the folder walk: the files of Folder (relative prefix
// Relative) and, below, of its real subfolders.
bool CarryFolder(const std::wstring& source, const std::wstring& target, const std::wstring& relative, bool move,
                 bool extended) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(ExtendedLengthPath(source + relative + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return true;
    bool ok = true;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L".." || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = CarryFolder(source, target, relative + name + L"\\", move, extended);
            continue;
        }
        ForceDirectoriesLongPath(target + relative);
        const std::wstring from = source + relative + name, to = target + relative + name;
        const std::wstring fromUsed = extended ? ExtendedLengthPath(from) : from;
        const std::wstring toUsed = extended ? ExtendedLengthPath(to) : to;
        if (move) ClearAndDelete(to);
        ok = move ? MoveStaged(fromUsed, toUsed) : LinkOrCopyStaged(fromUsed, toUsed);
    } while (ok && FindNextFileW(find, &data));
    FindClose(find);
    return ok;
}

bool CarryFolderTree(std::wstring_view source, std::wstring_view target, bool move, bool extended) {
    const std::wstring from = IncludeTrailingBackslash(source), to = IncludeTrailingBackslash(target);
    if (!CarryFolder(from, to, L"", move, extended)) return false;
    if (move) DeleteTrustedTree(from);
    return true;
}

// Why the library did not unpack Archive, in words for the trace: a member
// it refused, named, or its error.
std::wstring ExtractionFailure(const std::wstring& archive, const std::wstring& password,
                               const std::wstring& errorText) {
    if (errorText != FormatArchiveErrorCode(kArchiveErrorUnsafeMemberName))
        return errorText.empty() ? L"" : L"the archive error " + errorText;
    ArchiveList names;
    std::wstring listError;
    if (ListArchiveContents(archive, password, listError, names))
        for (const std::wstring& name : names)
            if (zov::IsUnsafeMemberName(name)) return L"its member \"" + name + L"\" would lie outside its folder";
    return L"a member of it would lie outside its folder";
}

}  // namespace

void UsePrivateCopier(TFileCopier copier) { privateCopier = copier ? copier : CopyFileW; }

bool MoveOrCopyFolderTree(std::wstring_view source, std::wstring_view target, bool move) {
    return CarryFolderTree(source, target, move, false);
}

bool MoveOrCopyFolderTreeLong(std::wstring_view source, std::wstring_view target, bool move) {
    return CarryFolderTree(source, target, move, true);
}

TExtractMedia::TExtractMedia()
    : TWorkerThread(ExtractMediaWorker, ExtractMediaInputs.Window), inputs_(ExtractMediaInputs) {
    if (!inputs_.TargetFolder.empty()) inputs_.TargetFolder = IncludeTrailingBackslash(inputs_.TargetFolder);
    progressCaption = inputs_.Caption;
}

void TExtractMedia::Execute() {
    progressWindow.store(inputs_.Window);
    outcome_.Succeeded = RunExtraction();
}

// The end routine: the block archive goes once it was unpacked, unless it is
// to be kept; after a failure it stays for another attempt.
void TExtractMedia::PublishResults() {
    if (outcome_.Succeeded && !inputs_.KeepArchive) ClearAndDelete(inputs_.Archive);
    ExtractMediaOutcome = outcome_;
}

// One complete run; a move that fails twice starts a second run that links
// or copies instead. The staging folder goes with everything in it.
bool TExtractMedia::RunExtraction() {
    staging_ = CreateStagingFolder();
    if (staging_.empty()) return false;
    const std::wstring base = ExtractFileBaseName(inputs_.Archive);
    const std::wstring archive = ForceDirectoriesLongPath(inputs_.TargetFolder) ? CheckedCopy() : std::wstring();
    if (archive.empty()) {
        RemoveStagingFolder(staging_);
        return false;
    }
    std::wstring errorText;
    const bool extracted =
        ExtractArchiveFiles(archive, inputs_.Password, staging_, true, true, errorText, nullptr, ExtractMediaProgress);
    if (!extracted) outcome_.Failure = ExtractionFailure(archive, inputs_.Password, errorText);
    outcome_.ArchiveUnreadable = errorText == FormatArchiveErrorCode(kArchiveErrorCannotOpen) ||
                                 errorText == FormatArchiveErrorCode(kArchiveErrorWrongPassword);
    bool placed = false;
    TWalk walk = TWalk::Failed;
    if (extracted) {
        const std::wstring copies = GetScriptVariable(L"COPYWEBLOCK");
        if (!copies.empty())
            CacheCopyFile(archive, IncludeTrailingBackslash(copies) + ExtractFileName(inputs_.Archive));
        TThreadScope privateCopies(movesPrivateCopies, RemovesDownloadedMedia());
        walk = PlaceAssignedFiles(staging_ + base + L"\\" + (SameText(base, L"data") ? L"data\\" : L""));
        placed = walk == TWalk::Done &&
                 (MoveOrCopyFolderTree(staging_ + base, inputs_.TargetFolder + base, !copyMode_) ||
                  MoveOrCopyFolderTreeLong(staging_ + base, inputs_.TargetFolder + base, !copyMode_));
    }
    RemoveStagingFolder(staging_);
    if (walk != TWalk::RetryCopying) return placed;
    copyMode_ = true;
    return RunExtraction();
}

// The archive's copy in the staging folder, once the copy passed the check;
// empty (with the reason in the outcome) otherwise. A copy of an archive
// that can be read failed at its write (a full disk, most often).
std::wstring TExtractMedia::CheckedCopy() {
    const std::wstring copy = staging_ + ExtractFileName(inputs_.Archive);
    if (!privateCopier(ExtendedLengthPath(inputs_.Archive).c_str(), ExtendedLengthPath(copy).c_str(), TRUE)) {
        const DWORD error = GetLastError();
        if (const DWORD unreadable = ReadFailure(inputs_.Archive))
            outcome_.Refused = L"it cannot be read (" + SystemErrorText(unreadable) + L")";
        else
            outcome_.Refused = L"its private copy " + copy + L" cannot be written (" + SystemErrorText(error) + L")";
        return {};
    }
    SetFileAttributesW(ExtendedLengthPath(copy).c_str(), FILE_ATTRIBUTE_NORMAL);
    return CheckMediaFile(copy, inputs_.Expected, outcome_.Refused) ? copy : std::wstring();
}

// The files the compiled script assigns to the block, from Source (the
// block's folder in the staging folder) into their target subfolders.
TExtractMedia::TWalk TExtractMedia::PlaceAssignedFiles(const std::wstring& source) {
    const std::wstring base = ExtractFileBaseName(inputs_.Archive);
    const std::vector<std::wstring>& payload = Engine().Script.PayloadFiles.Lines();
    TMovedFiles moved;
    bool failed = false;
    for (size_t i = 0; i + 2 < payload.size(); i += 3) {
        if (!SameText(payload[i], base)) continue;
        const std::wstring folder = IncludeTrailingBackslash(inputs_.TargetFolder + payload[i + 2]);
        ForceDirectoriesLongPath(folder);
        const std::wstring name = ExtractFileName(payload[i + 1]);
        const std::wstring from = source + payload[i + 1], to = folder + name;
        if (!failed) {
            ClearAndDelete(to);
            if (!copyMode_) moved.Restore(from, false);
            failed = copyMode_ ? !LinkOrCopyStaged(from, to) : !MoveStaged(from, to);
            if (!failed && !copyMode_) moved.Add(from, to);
        }
        if (!failed) continue;
        // Once a file failed, each goes by its own name in the extended form.
        const std::wstring from2 = ExtractFilePath(from) + name, to2 = ExtractFilePath(to) + name;
        ClearAndDelete(to2);
        if (copyMode_) {
            bool copied = false;
            for (int attempt = 0; attempt < kCopyAttempts && !copied; ++attempt)
                copied = LinkOrCopyStaged(ExtendedLengthPath(from2), ExtendedLengthPath(to2));
            if (!copied) return TWalk::Failed;
            continue;
        }
        moved.Restore(from2, true);
        if (!MoveStaged(ExtendedLengthPath(from2), ExtendedLengthPath(to2))) return TWalk::RetryCopying;
        moved.Add(from2, to2);
    }
    return TWalk::Done;
}

}  // namespace kf
