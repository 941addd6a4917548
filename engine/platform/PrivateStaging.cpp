#include "engine/platform/PrivateStaging.h"

#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"

#include <windows.h>
#include <winternl.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace kf {

namespace {

struct TMoved {
    std::wstring Target;
    LONGLONG Index = 0;
};

// The extraction and the native engine run on worker threads of their own.
std::mutex stagingLock;
std::unordered_set<std::wstring> stagingFiles;
std::unordered_map<std::wstring, TMoved> movedFiles;

// One key per file whatever the spelling: full path, upper case.
std::wstring Key(const std::wstring& path) { return UpperCase(ExpandFileName(path)); }

// The file's number on its volume, read from the open file alone (the
// volume's serial, which FileIdInfo adds, costs a request to the volume's
// device under Wine). Both names of a moved file lie on one drive.
bool ReadFileIndex(HANDLE file, LONGLONG& index) {
    using TQueryInformation = NTSTATUS(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, FILE_INFORMATION_CLASS);
    static const auto query = LookupProc<TQueryInformation>(L"ntdll.dll", "NtQueryInformationFile");
    constexpr auto kInternalInformation = static_cast<FILE_INFORMATION_CLASS>(6);  // FILE_INTERNAL_INFORMATION
    IO_STATUS_BLOCK io{};
    LARGE_INTEGER number{};
    if (!query || query(file, &io, &number, sizeof number, kInternalInformation) < 0) return false;
    index = number.QuadPart;
    return true;
}

// Takes the file back to its staging name and list after a failed step.
void PutBack(HANDLE file, const std::wstring& source, bool moved) {
    TNewFileAccess staging;
    if (moved && !RenameOpenFile(file, source)) return;  // it stays where nobody can open it
    if (ReadNewFileAccess(ExtractFilePath(source), staging) == 0) SetFileAccess(file, staging);
}

// The file keeps its size; only its attributes become normal.
void FinishMovedFile(HANDLE file, uint64_t& size) {
    FILE_STANDARD_INFO standard{};
    size = GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)
               ? static_cast<uint64_t>(standard.EndOfFile.QuadPart)
               : 0;
    FILE_BASIC_INFO basic{};  // zero times leave the times as they are
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

}  // namespace

void AddPrivateStagingFile(const std::wstring& path) {
    std::lock_guard lock(stagingLock);
    stagingFiles.insert(Key(path));
}

bool TakePrivateStagingFile(const std::wstring& path) {
    std::lock_guard lock(stagingLock);
    return stagingFiles.erase(Key(path)) > 0;
}

void ForgetPrivateStagingFiles() {
    std::lock_guard lock(stagingLock);
    stagingFiles.clear();
    movedFiles.clear();
}

// The file has one list for all its names, so it is never under two: it
// first gets a list that grants nobody anything, then leaves the staging
// folder for Target in one step, and only there gets Target's list. No
// moment shows the staging copy's list at Target or Target's in the
// staging folder.
DWORD MoveStagingFileIntoPlace(const std::wstring& source, const std::wstring& target, const TNewFileAccess& access,
                               uint64_t& size) {
    UniqueHandle file(CreateFileW(ExtendedLengthPath(source).c_str(),
                                  DELETE | WRITE_DAC | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    if (!file) return GetLastError();
    // Attributes first: under Wine, clearing read-only widens the file's mode.
    FinishMovedFile(file.Get(), size);
    if (DWORD error = SetNoFileAccess(file.Get())) return error;
    if (!RenameOpenFile(file.Get(), target)) {
        const DWORD error = GetLastError();
        PutBack(file.Get(), source, false);
        return error;
    }
    if (DWORD error = SetFileAccess(file.Get(), access)) {
        PutBack(file.Get(), source, true);
        return error;
    }
    TMoved moved{target};
    if (!ReadFileIndex(file.Get(), moved.Index)) return 0;
    std::lock_guard lock(stagingLock);
    movedFiles[Key(source)] = std::move(moved);
    return 0;
}

std::wstring OpenMovedStagingFile(const std::wstring& source, UniqueHandle& held) {
    TMoved moved;
    {
        std::lock_guard lock(stagingLock);
        auto found = movedFiles.find(Key(source));
        if (found == movedFiles.end()) return {};
        moved = found->second;
    }
    // Read sharing only: nobody writes, renames or deletes it while held.
    held.Reset(CreateFileW(ExtendedLengthPath(moved.Target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr));
    LONGLONG index = 0;
    if (held && ReadFileIndex(held.Get(), index) && index == moved.Index) return moved.Target;
    held.Reset();
    return {};
}

}  // namespace kf
