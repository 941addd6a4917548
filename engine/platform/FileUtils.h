#pragma once
// File and folder facts and small operations: existence on the long form,
// short and long path forms, free space, NTFS compression, deletion at the
// next restart and file version numbers. Failures come back as results.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

// The entry exists (asked on the "\\?\" form) and is not a folder.
bool FileExistsLongPath(std::wstring_view path);
// An entry of any kind holds the name (asked on the "\\?\" form): a file,
// a folder or a link.
bool EntryExistsLongPath(std::wstring_view path);
// The 8.3 form of Path; Path itself when it has none.
std::wstring GetShortPath(std::wstring_view path);
// Path without quotes and trailing "\", each existing element in the letter
// case and long form the file system stores; unchanged from the first
// element that does not exist.
std::wstring ExpandToLongPath(std::wstring_view path);
// Path made absolute against the current folder, with "." and ".." levels
// resolved (GetFullPathNameW); Path itself when that fails.
std::wstring ExpandFileName(std::wstring_view path);
// The root of the volume that holds Path (a drive, a mounted folder or a
// share) with its trailing backslash (GetVolumePathNameW); empty when the
// system cannot tell, with GetLastError as the failed call left it.
std::wstring VolumeRoot(std::wstring_view path);
// Attributes that a new file does not have by itself: any but the archive bit.
inline bool HasOwnAttributes(DWORD attributes) {
    return (attributes & ~(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL)) != 0;
}
// Bytes available to the caller on Path's drive; 0 when unknown.
uint64_t GetDriveFreeSpace(std::wstring_view path);
// Deletes the file at the next restart.
void DeleteFileOnReboot(std::wstring_view path);
// The system folder and the Windows folder, each with a trailing backslash.
std::wstring SystemFolder();
std::wstring WindowsFolder();

struct TFileVersion {
    WORD major = 0;
    WORD minor = 0;
    WORD release = 0;
    WORD build = 0;
    DWORD versionMS = 0;
    DWORD versionLS = 0;
};
// True when the file has version information; the numbers stay 0 when its
// fixed part cannot be read.
bool ReadFileVersion(std::wstring_view fileName, TFileVersion& version);

}  // namespace kf
