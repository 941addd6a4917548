#pragma once
// Folder and file operations that also succeed past the classic 260-character
// path limit: each tries the plain path first and, when the system refuses
// it, the same path behind the extended-length prefix "\\?\" ("\\?\UNC\" for
// a network path).
#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

// The extended-length form of a path; a path that already has it is kept.
std::wstring ExtendedLengthPath(std::wstring_view path);

// True when the folder exists afterwards (one that existed before counts).
bool CreateDirectoryLongPath(std::wstring_view path);
// True when the folder and all its parents exist afterwards; an empty path
// raises EInOutError "Unable to create directory" (code 3).
bool ForceDirectoriesLongPath(std::wstring_view path);
// The short form into Buffer: the characters placed there, or, when neither
// form has a short name and the buffer cannot hold the long path, the size
// needed (long path length + 1). A path without a short form is copied as is.
size_t ShortPathNameWithFallback(std::wstring_view longPath, wchar_t* buffer, size_t bufferLength);
// A hard link when both names lie on the same drive, else a copy. The result
// is the system's; its last error tells why on failure (183 when FailIfExists
// meets an existing target on the same drive).
bool HardLinkOrCopyFile(std::wstring_view existingFile, std::wstring_view newFile, bool failIfExists);
// Gives the open file (opened with DELETE access) the name NewName in
// place of its own; an existing NewName is not replaced. False, with the
// last error, when it keeps its name.
bool RenameOpenFile(void* file, std::wstring_view newName);

bool IsExistingFile(std::wstring_view path);
bool IsExistingFolder(std::wstring_view path);
// The size of a file; 0 when it cannot be found.
uint64_t GetFileSize64(std::wstring_view path);

}  // namespace kf
