#pragma once
// The archive requests: each prepares one call of the archive library,
// turns a failure into an error text ("#" and the library's code, or the
// message of an error raised on the way) and retries where memory ran out.
// A request never shows a message and never writes a script variable.
#include "archive/ZovLib.h"

#include <functional>
#include <string>
#include <vector>

namespace kf {

using ArchiveList = std::vector<std::wstring>;

// Creates or updates Archive. Duplicate entries are removed from both lists
// first. When the library runs out of memory (1018) and Switches is a
// preset's text, it retries with smaller presets.
bool CreateArchiveFiles(const std::wstring& archive, const std::wstring& password, const std::wstring& switches,
                        int32_t mode, int32_t update, std::wstring& errorText, ArchiveList* include,
                        ArchiveList* exclude, ArchiveProgressCallback progress = nullptr,
                        ArchiveQueryCallback query = nullptr);
bool CreateArchiveFilesEntry(const std::wstring& archive, const std::wstring& password,
                             const std::wstring& switches, int32_t mode, int32_t update, std::wstring& errorText,
                             ArchiveList* include, ArchiveList* exclude, ArchiveProgressCallback progress = nullptr,
                             ArchiveQueryCallback query = nullptr);

// Extracts Members (all members, listed first, when absent) into
// TargetFolder. Out of memory twice, it extracts in a helper process.
bool ExtractArchiveFiles(const std::wstring& archive, const std::wstring& password, const std::wstring& targetFolder,
                         bool extractOption, bool overwriteAll, std::wstring& errorText,
                         const ArchiveList* members = nullptr, ArchiveProgressCallback progress = nullptr,
                         ArchiveOverwriteCallback overwrite = nullptr, ArchiveQueryCallback query = nullptr,
                         ArchivePasswordCallback passwordCallback = nullptr);

bool TestArchiveFile(const std::wstring& archive, const std::wstring& password, std::wstring& errorText,
                     ArchiveProgressCallback progress = nullptr, ArchivePasswordCallback passwordCallback = nullptr);

// Names receives the member names in the library's order.
bool ListArchiveContents(const std::wstring& archive, const std::wstring& password, std::wstring& errorText,
                         ArchiveList& names, ArchivePasswordCallback passwordCallback = nullptr);

bool DeleteArchiveFiles(const std::wstring& archive, const std::wstring& password, std::wstring& errorText,
                        const ArchiveList* members, ArchiveProgressCallback progress = nullptr,
                        ArchiveQueryCallback query = nullptr);

// Of each group of entries equal without regard to case, the last stays in
// its place with its spelling.
void RemoveDuplicateEntries(ArchiveList* list);

// Hands the process's unused pages back before a memory-hungry call.
void TrimWorkingSet();

// True when this process is the helper of an out-of-process extraction (its
// first argument is exactly "OutOfProcessExtract").
bool IsOutOfProcessExtractHelper();

// The helper run: performs the extraction that the request file at
// RequestPath describes (an empty member list meaning all members) and
// answers in that file. The process's exit code: 1 when there is no request
// file, 2 when the archive does not exist, else 0. Raises EEngineError for a
// damaged request.
int PerformOutOfProcessExtract(const std::wstring& requestPath);

// Runs the helper on a written request file and gives its exit code (-1
// when it did not start). The default starts this executable hidden with
// "OutOfProcessExtract" and the quoted path, and waits. Tests replace it.
using OutOfProcessRunner = std::function<long(const std::wstring& requestPath)>;
void UseOutOfProcessRunner(OutOfProcessRunner runner);

}  // namespace kf
