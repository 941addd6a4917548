#pragma once
// Path text operations: pure text, no file-system access. Paths are Windows
// paths with "\" as the separator; the file-name part is what follows the
// last "\" or ":".
#include <string>
#include <string_view>

namespace kf {

// Path with "\" appended unless it ends with one; the empty text stays empty.
std::wstring IncludeTrailingBackslash(std::wstring_view path);
inline std::wstring AddTrailingBackslash(std::wstring_view path) { return IncludeTrailingBackslash(path); }
// Path with one final "\" removed when there is one.
std::wstring ExcludeTrailingBackslash(std::wstring_view path);

// The folder part up to and including the last "\" or ":" (empty when none).
std::wstring ExtractFilePath(std::wstring_view path);
// The text up to the last backslash; Fallback when there is none.
std::wstring ParentPath(const std::wstring& path, const std::wstring& fallback);
std::wstring ExtractFileName(std::wstring_view path);
// "C:" for a drive path, "\\server\share" for a network path, else empty.
std::wstring ExtractFileDrive(std::wstring_view path);
// A path that does not depend on the current folder or drive: "C:\..." or
// a network path. "docs", "\docs" and "C:docs" are not.
bool IsFullPath(std::wstring_view path);

// The file-name part without the text from its last "." on.
std::wstring ExtractFileBaseName(std::wstring_view path);
inline std::wstring ExtractFileNameNoExt(std::wstring_view path) { return ExtractFileBaseName(path); }
// The file-name part's extension without its dot; empty when there is none.
std::wstring ExtractFileExtNoDot(std::wstring_view path);
// The file-name part when NameOnly is set, else the path unchanged.
std::wstring ExtractFileNameIf(std::wstring_view path, bool nameOnly);

// True when the file-name part holds none of \ / : * ? " < > |
bool IsValidFileName(std::wstring_view text);

}  // namespace kf
