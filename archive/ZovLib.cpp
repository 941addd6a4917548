// The exported functions: each checks nothing more than its arguments'
// presence, runs its request behind the exception boundary and leaves the
// code for GetLastArchiveError.
#include "archive/ZovLib.h"

#include "archive/ArchiveErrors.h"
#include "archive/ExtractRequest.h"
#include "archive/ListRequest.h"
#include "archive/UpdateRequest.h"

using namespace kf::zov;

BOOL ZOV_API CreateArchive(const wchar_t* archive, int32_t mode, const TSZW_TARGETFILES* include,
                           const TSZW_TARGETFILES* exclude, int32_t update, const wchar_t* switches,
                           const wchar_t* password, ArchiveProgressCallback progress, ArchiveQueryCallback query,
                           int32_t)
{
    return Guarded([&] {
        if (mode != kArchiveMode7z)
            throw ArchiveFailure(kArchiveErrorInvalidArgument);
        PasswordSource passwordSource(password, nullptr);
        RunUpdate({archive, update, include, exclude, switches, false, progress, query}, passwordSource);
    });
}

BOOL ZOV_API ExtractArchive(const wchar_t* archive, int32_t, const wchar_t* targetFolder,
                            const TSZW_TARGETFILES* members, int32_t pathMode, const wchar_t* password,
                            ArchivePasswordCallback passwordCallback, ArchiveProgressCallback progress,
                            ArchiveQueryCallback, ArchiveOverwriteCallback overwrite)
{
    return Guarded([&] {
        if (pathMode != kPathModeFull && pathMode != kPathModeFlat)
            throw ArchiveFailure(kArchiveErrorInvalidArgument);
        PasswordSource passwordSource(password, passwordCallback);
        RunExtraction({archive, targetFolder, members, pathMode == kPathModeFlat, false, progress, overwrite},
                      passwordSource);
    });
}

BOOL ZOV_API TestArchive(const wchar_t* archive, int32_t, int32_t, int32_t, int32_t, const wchar_t* password,
                         ArchivePasswordCallback passwordCallback, ArchiveProgressCallback progress)
{
    return Guarded([&] {
        PasswordSource passwordSource(password, passwordCallback);
        RunExtraction({archive, nullptr, nullptr, false, true, progress, nullptr}, passwordSource);
    });
}

BOOL ZOV_API DeleteFromArchive(const wchar_t* archive, int32_t, const TSZW_TARGETFILES* members, int32_t, int32_t,
                               int32_t, const wchar_t* password, ArchivePasswordCallback passwordCallback,
                               ArchiveProgressCallback progress, ArchiveQueryCallback query)
{
    return Guarded([&] {
        PasswordSource passwordSource(password, passwordCallback);
        RunUpdate({archive, kUpdateAdd, members, nullptr, nullptr, true, progress, query}, passwordSource);
    });
}

HANDLE ZOV_API OpenListArchive(const wchar_t* archive, int32_t, ArchivePasswordCallback passwordCallback, int32_t,
                               int32_t, int32_t, const wchar_t* password, TArchiveListItem** items, int32_t* count)
{
    HANDLE listing = nullptr;
    Guarded([&] {
        PasswordSource passwordSource(password, passwordCallback);
        listing = OpenListing(archive, passwordSource, items, count);
    });
    return listing;
}

BOOL ZOV_API CloseListArchive(HANDLE listing)
{
    return Guarded([&] {
        if (!CloseListing(listing))
            throw ArchiveFailure(kArchiveErrorInvalidArgument);
    });
}

uint32_t ZOV_API GetLastArchiveError() { return LastArchiveError(); }

BOOL ZOV_API Set7zipDllDirectory(const wchar_t*)
{
    SetLastArchiveError(kArchiveErrorNone);
    return TRUE;
}
