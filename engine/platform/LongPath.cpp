#include "engine/platform/LongPath.h"

#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace kf {

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";

bool IsNetworkPath(std::wstring_view path) { return path.starts_with(L"\\\\") && !path.starts_with(kExtendedPrefix); }

bool FolderExistsEitherForm(std::wstring_view path) {
    return IsExistingFolder(path) || IsExistingFolder(ExtendedLengthPath(path));
}

}  // namespace

std::wstring ExtendedLengthPath(std::wstring_view path) {
    if (path.starts_with(kExtendedPrefix)) return std::wstring(path);
    if (IsNetworkPath(path)) return std::wstring(kExtendedUncPrefix) + std::wstring(path.substr(2));
    return std::wstring(kExtendedPrefix) + std::wstring(path);
}

bool CreateDirectoryLongPath(std::wstring_view path) {
    std::wstring plain(path);
    if (CreateDirectoryW(plain.c_str(), nullptr)) return true;
    std::wstring extended = ExtendedLengthPath(path);
    if (CreateDirectoryW(extended.c_str(), nullptr)) return true;
    return IsExistingFolder(extended);
}

bool ForceDirectoriesLongPath(std::wstring_view path) {
    if (path.empty()) throw EInOutError(L"Unable to create directory", ERROR_PATH_NOT_FOUND);
    std::wstring folder = ExcludeTrailingBackslash(path);
    if (folder.size() < 3 || FolderExistsEitherForm(folder)) return true;
    std::wstring parent = ExtractFilePath(folder);
    if (parent == folder) return true;
    // A relative name of one level has no parent to create.
    if (!parent.empty() && !ForceDirectoriesLongPath(parent)) return false;
    return CreateDirectoryLongPath(folder);
}

size_t ShortPathNameWithFallback(std::wstring_view longPath, wchar_t* buffer, size_t bufferLength) {
    std::wstring plain(longPath);
    DWORD capacity = static_cast<DWORD>(buffer ? bufferLength : 0);
    for (const std::wstring& form : {plain, ExtendedLengthPath(longPath)}) {
        DWORD n = GetShortPathNameW(form.c_str(), buffer, capacity);
        // A count of capacity or more means the buffer was too small and holds nothing.
        if (n != 0 && n < capacity) return n;
    }
    if (buffer && bufferLength >= longPath.size() + 1) {
        longPath.copy(buffer, longPath.size());
        buffer[longPath.size()] = L'\0';
        return longPath.size();
    }
    return longPath.size() + 1;
}

bool HardLinkOrCopyFile(std::wstring_view existingFile, std::wstring_view newFile, bool failIfExists) {
    std::wstring source(existingFile), target(newFile);
    if (SameText(ExtractFileDrive(existingFile), ExtractFileDrive(newFile))) {
        if (failIfExists && IsExistingFile(newFile)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return false;
        }
        if (CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) return true;
    }
    return CopyFileW(source.c_str(), target.c_str(), failIfExists) != FALSE;
}

bool RenameOpenFile(HANDLE file, std::wstring_view newName) {
    using TToNtPath = BOOLEAN(NTAPI*)(PCWSTR, UNICODE_STRING*, PCWSTR*, void*);
    using TFreeString = void(NTAPI*)(UNICODE_STRING*);
    using TSetInformation = NTSTATUS(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, FILE_INFORMATION_CLASS);
    using TToDosError = ULONG(NTAPI*)(NTSTATUS);
    static const auto toNtPath = LookupProc<TToNtPath>(L"ntdll.dll", "RtlDosPathNameToNtPathName_U");
    static const auto freeString = LookupProc<TFreeString>(L"ntdll.dll", "RtlFreeUnicodeString");
    static const auto setInformation = LookupProc<TSetInformation>(L"ntdll.dll", "NtSetInformationFile");
    static const auto toDosError = LookupProc<TToDosError>(L"ntdll.dll", "RtlNtStatusToDosError");
    UNICODE_STRING name{};
    if (!toNtPath || !freeString || !setInformation || !toDosError ||
        !toNtPath(ExtendedLengthPath(newName).c_str(), &name, nullptr, nullptr)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    std::vector<BYTE> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) + name.Length);
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->FileNameLength = name.Length;
    memcpy(info->FileName, name.Buffer, name.Length);
    freeString(&name);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = setInformation(file, &io, info, static_cast<ULONG>(buffer.size()), FileRenameInformation);
    if (status >= 0) return true;
    SetLastError(toDosError(status));
    return false;
}

bool IsExistingFile(std::wstring_view path) {
    DWORD attributes = GetFileAttributesW(std::wstring(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsExistingFolder(std::wstring_view path) {
    DWORD attributes = GetFileAttributesW(std::wstring(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Read from the file's own entry: a search of its folder would cost a
// listing of the folder on some file systems, per file the engine copies.
uint64_t GetFileSize64(std::wstring_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(ExtendedLengthPath(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace kf
