#pragma once
// The interface of the archive library "zov.lib": eight stdcall functions
// exported undecorated, UTF-16 texts, the target-files record and the list
// item. The library (this folder) and the engine's archive requests
// (workers/SevenZipWrap) meet here and nowhere else.
//
// Contract shared by every function: a zero result means failure, and then
// GetLastArchiveError on the same thread gives the code (kArchiveError*).
// No exception crosses the boundary. The progress and query callbacks may be
// called on the library's coder threads (calls of one callback never
// overlap); the others are called on the calling thread.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#define ZOV_API __stdcall

extern "C" {

// A list of NUL-terminated UTF-16 texts: Items points to Count pointers.
// An absent list is Items == nullptr with Count 0.
struct TSZW_TARGETFILES {
    wchar_t** Items;
    int32_t Count;
};

// One member of a listing (48 bytes in both bitnesses, items contiguous).
struct TArchiveListItem {
    const wchar_t* Name;      // path inside the archive, backslash-separated
    int64_t Size;             // unpacked size in bytes
    int64_t PackedSize;       // packed size in bytes, 0 when not known
    uint8_t Reserved[8];
    FILETIME Modified;        // UTC, zero when not stored
    uint32_t Attributes;      // Windows file attributes (FILE_ATTRIBUTE_*)
};
static_assert(offsetof(TArchiveListItem, Name) == 0);
static_assert(offsetof(TArchiveListItem, Size) == 8);
static_assert(offsetof(TArchiveListItem, PackedSize) == 16);
static_assert(offsetof(TArchiveListItem, Reserved) == 24);
static_assert(offsetof(TArchiveListItem, Modified) == 32);
static_assert(offsetof(TArchiveListItem, Attributes) == 40);
static_assert(sizeof(TArchiveListItem) == 48);

// Progress: the current member or file, bytes done of the total. Zero
// answers stop: the request ends with kArchiveErrorCancelled.
typedef BOOL(ZOV_API* ArchiveProgressCallback)(const wchar_t* name, int64_t done, int64_t total);
// Query: asked during creation when a file named for adding cannot be read
// (Kind kQueryUnreadableFile, Code the Windows error). Non-zero leaves the
// file out and goes on; zero stops with kArchiveErrorCannotRead.
typedef int32_t(ZOV_API* ArchiveQueryCallback)(int32_t kind, int32_t code);
// Overwrite: asked when an extracted file already exists. Arguments: the
// existing file's size and modification time, then the member's (each as
// low and high halves), then 1 for a folder or 0, then 0. Answer one of
// kOverwrite*.
typedef int32_t(ZOV_API* ArchiveOverwriteCallback)(int32_t existingSizeLow, int32_t existingSizeHigh,
                                                   int32_t existingTimeLow, int32_t existingTimeHigh,
                                                   int32_t newSizeLow, int32_t newSizeHigh,
                                                   int32_t newTimeLow, int32_t newTimeHigh,
                                                   int32_t isFolder, int32_t reserved);
// Password: asked at most once per request, when the archive needs a
// password and none was passed. Buffer holds kArchivePasswordChars
// characters; non-zero means it now holds a NUL-terminated password.
typedef BOOL(ZOV_API* ArchivePasswordCallback)(wchar_t* buffer);

enum : int32_t { kQueryUnreadableFile = 1 };
enum : int32_t {
    kOverwriteCancel = 0,
    kOverwriteSkip = 1,
    kOverwriteYes = 2,
    kOverwriteSkipAll = 3,
    kOverwriteAll = 4,
};
enum : int32_t {
    kPathModeFull = 0,  // members keep their folders
    kPathModeFlat = 1,  // every file lands directly in the target folder
};
enum : int32_t {
    kUpdateAdd = 0,     // add the files, replacing members of the same name
    kUpdateNewer = 1,   // add new files, replace members only by newer files
    kUpdateFreshen = 2, // only replace existing members by newer files
};
enum : int32_t { kArchiveMode7z = 0 };
inline constexpr size_t kArchivePasswordChars = 1024;

enum : uint32_t {
    kArchiveErrorNone = 0,
    kArchiveErrorInvalidArgument = 1001,  // bad record, unknown mode or update code
    kArchiveErrorArchiveNotFound = 1002,
    kArchiveErrorCannotOpen = 1003,       // not an archive, or its headers are unreadable
    kArchiveErrorWrongPassword = 1004,
    kArchiveErrorDataError = 1005,        // checksum or data error
    kArchiveErrorUnexpectedEnd = 1006,    // the archive is truncated
    kArchiveErrorUnsafeMemberName = 1007, // "..", drive, root or UNC member: nothing extracted
    kArchiveErrorCannotWrite = 1008,      // a file or folder could not be written
    kArchiveErrorCannotRead = 1009,       // a file to add could not be read
    kArchiveErrorBadSwitches = 1010,      // the switch text is not accepted
    kArchiveErrorCancelled = 1011,        // a callback answered stop
    kArchiveErrorUnsupportedMethod = 1012,
    kArchiveErrorMemberNotFound = 1013,   // a listed member is not in the archive
    kArchiveErrorFailed = 1014,           // any other failure
    kArchiveErrorHelperFailed = 1016,     // reported by the engine, never by the library
    kArchiveErrorOutOfMemory = 1018,
};

// Creates or updates Archive (a 7z archive: Mode kArchiveMode7z) from the
// include entries (files, folders, wildcards) less the exclude wildcards,
// with 7-Zip switches (methods, filters, bonds, -mhe, -ms, -mmt, -ssw ...)
// and an optional password (AES-256).
BOOL ZOV_API CreateArchive(const wchar_t* archive, int32_t mode, const TSZW_TARGETFILES* include,
                           const TSZW_TARGETFILES* exclude, int32_t update, const wchar_t* switches,
                           const wchar_t* password, ArchiveProgressCallback progress,
                           ArchiveQueryCallback query, int32_t reserved);
// Extracts the listed members (all when the list is empty; a folder brings
// what lies below it) into TargetFolder. Members named with "..", a drive,
// a root or a UNC prefix are refused before anything is written.
BOOL ZOV_API ExtractArchive(const wchar_t* archive, int32_t reserved, const wchar_t* targetFolder,
                            const TSZW_TARGETFILES* members, int32_t pathMode, const wchar_t* password,
                            ArchivePasswordCallback passwordCallback, ArchiveProgressCallback progress,
                            ArchiveQueryCallback query, ArchiveOverwriteCallback overwrite);
// Decodes every member and checks it, writing nothing.
BOOL ZOV_API TestArchive(const wchar_t* archive, int32_t reserved1, int32_t reserved2, int32_t reserved3,
                         int32_t reserved4, const wchar_t* password, ArchivePasswordCallback passwordCallback,
                         ArchiveProgressCallback progress);
// Deletes the members matching the entries (names or wildcards); an entry
// that matches no member fails with kArchiveErrorMemberNotFound, and then
// nothing is deleted.
BOOL ZOV_API DeleteFromArchive(const wchar_t* archive, int32_t reserved1, const TSZW_TARGETFILES* members,
                               int32_t reserved2, int32_t reserved3, int32_t reserved4, const wchar_t* password,
                               ArchivePasswordCallback passwordCallback, ArchiveProgressCallback progress,
                               ArchiveQueryCallback query);
// Opens a listing: Items receives Count items in the archive's order, owned
// by the library and valid until CloseListArchive. Returns 0 on failure.
HANDLE ZOV_API OpenListArchive(const wchar_t* archive, int32_t reserved1, ArchivePasswordCallback passwordCallback,
                               int32_t reserved2, int32_t reserved3, int32_t reserved4, const wchar_t* password,
                               TArchiveListItem** items, int32_t* count);
BOOL ZOV_API CloseListArchive(HANDLE listing);
uint32_t ZOV_API GetLastArchiveError();
// The codecs are linked into the library: the folder is accepted and
// nothing is ever loaded from it.
BOOL ZOV_API Set7zipDllDirectory(const wchar_t* folder);

}  // extern "C"
