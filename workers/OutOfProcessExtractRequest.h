#pragma once
// The request file of the out-of-process extraction: the engine writes it,
// starts itself with "OutOfProcessExtract" and the file's path, and the
// helper run (PerformOutOfProcessExtract) reads it, extracts, and answers in
// the same file.
//
// Format (UTF-8, CR LF, no byte-order mark; a reader skips one):
//   Path          five lines: archive, protected password, target folder
//                 with trailing backslash, "TRUE"/"FALSE" extraction option,
//                 "TRUE"/"FALSE" overwrite-all answer
//   Path "items"  the member names, one a line
// The password line holds the password protected for the current user
// (DPAPI) as hexadecimal, empty for none: it never reaches a file in the
// clear. The helper's answer replaces Path's content with the error text as
// the only line (empty on success).
#include <string>
#include <string_view>
#include <vector>

namespace kf {

struct ExtractRequestFile {
    std::wstring Archive;
    std::wstring Password;
    std::wstring TargetFolder;
    bool ExtractOption = false;
    bool OverwriteAll = false;
    std::vector<std::wstring> Members;
};

std::wstring ExtractRequestItemsPath(std::wstring_view path);

// Creates both files fresh (an existing one is an error). Raises EEngineError.
void WriteExtractRequest(const std::wstring& path, const ExtractRequestFile& request);
// False when no file is at Path. Raises EEngineError for a damaged request
// or a password that cannot be unprotected.
bool ReadExtractRequest(const std::wstring& path, ExtractRequestFile& request);

// The helper's answer. Raises EEngineError when it cannot be written.
void WriteExtractResult(const std::wstring& path, std::wstring_view errorText);
// The first line of Path; empty when it cannot be read.
std::wstring ReadExtractResult(const std::wstring& path);

// Deletes both files of a request.
void DeleteExtractRequest(const std::wstring& path);

}  // namespace kf
