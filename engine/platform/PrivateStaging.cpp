#include "engine/platform/PrivateStaging.h"

#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"

#include <windows.h>
#include <winternl.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kf {

namespace {

struct TMoved {
    std::wstring Target;
    LONGLONG Index = 0;
};

// A staging file as its folder's listing gave it: its number, and what
// tells that the file now under its name is still the one listed.
struct TListed {
    LONGLONG Index = 0;
    LONGLONG Created = 0, Written = 0;
    uint64_t Size = 0;
};

// The files of one staging folder by upper-case name, and how many staging
// files had been added when it was read (a file added since is looked for
// in a new listing).
struct TListing {
    size_t Added = 0;
    std::unordered_map<std::wstring, TListed> Files;
};

// The extraction and the native engine run on worker threads of their own.
std::mutex stagingLock;
std::unordered_set<std::wstring> stagingFiles;
std::unordered_map<std::wstring, TMoved> movedFiles;
std::unordered_map<std::wstring, TListing> listings;
size_t addedFiles = 0;

// One key per file whatever the spelling: full path, upper case.
std::wstring Key(const std::wstring& path) { return UpperCase(ExpandFileName(path)); }

LONGLONG Ticks(FILETIME time) { return static_cast<LONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime; }

uint64_t SizeOf(const WIN32_FILE_ATTRIBUTE_DATA& data) {
    return static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// The files of Folder with their numbers, in one listing of the open
// folder: under Wine, a number read through a file's own handle costs a
// request of the server per file (the handle's first use of the file), a
// listing none.
std::unordered_map<std::wstring, TListed> ListFolder(const std::wstring& folder) {
    std::unordered_map<std::wstring, TListed> files;
    UniqueHandle handle(CreateFileW(ExtendedLengthPath(folder).c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return files;
    std::vector<LONGLONG> buffer(8 * 1024);  // 64 KB, aligned for the entries
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(LONGLONG));
    while (GetFileInformationByHandleEx(handle.Get(), FileIdBothDirectoryInfo, buffer.data(), bytes)) {
        for (auto* at = reinterpret_cast<const BYTE*>(buffer.data());;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            if (!(entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                files[UpperCase(std::wstring_view(entry->FileName, entry->FileNameLength / sizeof(wchar_t)))] = {
                    entry->FileId.QuadPart, entry->CreationTime.QuadPart, entry->LastWriteTime.QuadPart,
                    static_cast<uint64_t>(entry->EndOfFile.QuadPart)};
            if (!entry->NextEntryOffset) break;
            at += entry->NextEntryOffset;
        }
    }
    return files;
}

// The number of the staging file Source, whose attribute data is Data, from
// its folder's listing (read when first needed, again for a file added
// since): false when the listing lacks it or lists another file under its
// name. Each file is given away once, so its entry goes with it.
bool ListedFileIndex(const std::wstring& source, const WIN32_FILE_ATTRIBUTE_DATA& data, LONGLONG& index) {
    const std::wstring folder = ExtractFilePath(source), folderKey = Key(folder);
    const std::wstring name = UpperCase(ExtractFileName(source));
    std::unique_lock lock(stagingLock);
    auto listing = listings.find(folderKey);
    if (listing == listings.end() || (!listing->second.Files.contains(name) && listing->second.Added != addedFiles)) {
        const size_t added = addedFiles;
        lock.unlock();
        TListing read{added, ListFolder(folder)};
        lock.lock();
        listing = listings.insert_or_assign(folderKey, std::move(read)).first;
    }
    auto file = listing->second.Files.find(name);
    if (file == listing->second.Files.end()) return false;
    const TListed listed = file->second;
    listing->second.Files.erase(file);
    if (listed.Created != Ticks(data.ftCreationTime) || listed.Written != Ticks(data.ftLastWriteTime) ||
        listed.Size != SizeOf(data))
        return false;
    index = listed.Index;
    return true;
}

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

// Attributes are cleared only where there are any to clear: under Wine the
// handle's first use of the file costs a request.
void ClearAttributes(HANDLE file, DWORD attributes) {
    if (!HasOwnAttributes(attributes)) return;
    FILE_BASIC_INFO basic{};  // zero times leave the times as they are
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

class TSystemPlacement : public IStagingPlacement {
public:
    bool Rename(void* file, std::wstring_view name) override { return RenameOpenFile(file, name); }
    DWORD SetAccess(void* file, const TNewFileAccess& access) override { return SetFileAccess(file, access); }
};

TSystemPlacement systemPlacement;
IStagingPlacement* placement = &systemPlacement;

}  // namespace

void SetStagingPlacement(IStagingPlacement* replacement) {
    placement = replacement ? replacement : &systemPlacement;
}

void AddPrivateStagingFile(const std::wstring& path) {
    std::lock_guard lock(stagingLock);
    stagingFiles.insert(Key(path));
    ++addedFiles;
}

bool TakePrivateStagingFile(const std::wstring& path) {
    std::lock_guard lock(stagingLock);
    return stagingFiles.erase(Key(path)) > 0;
}

void ForgetPrivateStagingFiles() {
    std::lock_guard lock(stagingLock);
    stagingFiles.clear();
    movedFiles.clear();
    listings.clear();
}

// The file has one list for all its names, so it is never under two: it
// leaves the staging folder for Target in one step and only there gets
// Target's list, so Target's list never shows in the staging folder. For
// the moment between the two steps it carries the staging list at Target,
// but the move holds it open with no sharing: nobody else, whoever the
// list names, can open it to read, write, run or delete it until it has
// Target's list.
DWORD MoveStagingFileIntoPlace(const std::wstring& source, const std::wstring& target, const TNewFileAccess& access,
                               uint64_t& size) {
    // Size and attributes by name, the number from the folder's listing
    // (before the file leaves it): under Wine neither costs a request.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(ExtendedLengthPath(source).c_str(), GetFileExInfoStandard, &data)) return GetLastError();
    TMoved moved{target};
    const bool listed = ListedFileIndex(source, data, moved.Index);
    UniqueHandle file(CreateFileW(ExtendedLengthPath(source).c_str(),
                                  DELETE | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES |
                                      SYNCHRONIZE,
                                  0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return GetLastError();
    size = SizeOf(data);
    // Attributes first: under Wine, clearing read-only widens the file's mode.
    ClearAttributes(file.Get(), data.dwFileAttributes);
    if (!placement->Rename(file.Get(), target)) return GetLastError();
    if (DWORD error = placement->SetAccess(file.Get(), access)) {
        // Back under its staging name, with the list it had.
        if (!placement->Rename(file.Get(), source)) DeleteOpenFile(file.Get());
        return error;
    }
    if (!listed && !ReadFileIndex(file.Get(), moved.Index)) return 0;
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
