#include "archive/ArchiveOpener.h"

#include "archive/ArchiveErrors.h"

#include <memory>

namespace kf::zov {

CCodecs& LinkedCodecs()
{
    static const std::unique_ptr<CCodecs> codecs = [] {
        auto loaded = std::make_unique<CCodecs>();
        Check(loaded->Load());
        return loaded;
    }();
    return *codecs;
}

uint32_t OpenFailureCode(HRESULT result, const CArchiveLink& link)
{
    if (result == E_OUTOFMEMORY || result == E_ABORT)
        return ErrorFromResult(result);
    if (link.PasswordWasAsked)
        return kArchiveErrorWrongPassword;
    const CArcErrorInfo& error = link.NonOpen_ErrorInfo;
    if (error.UnexpecedEnd || (error.ErrorFlags_Defined && (error.ErrorFlags & kpv_ErrorFlags_UnexpectedEnd)))
        return kArchiveErrorUnexpectedEnd;
    return kArchiveErrorCannotOpen;
}

void RequireArchiveFile(const UString& path)
{
    NWindows::NFile::NFind::CFileInfo info;
    if (!info.Find(us2fs(path)) || info.IsDir())
        throw ArchiveFailure(kArchiveErrorArchiveNotFound);
}

namespace {

// An archive that opened but whose headers are damaged or cut short is
// refused as a whole rather than read in part.
void RequireSoundHeaders(const CArc& arc)
{
    const UInt32 flags = arc.ErrorInfo.ErrorFlags_Defined ? arc.ErrorInfo.ErrorFlags : 0;
    if (arc.ErrorInfo.UnexpecedEnd)
        throw ArchiveFailure(kArchiveErrorUnexpectedEnd);
    if (flags & kpv_ErrorFlags_UnexpectedEnd)
        throw ArchiveFailure(kArchiveErrorUnexpectedEnd);
    if (flags & (kpv_ErrorFlags_HeadersError | kpv_ErrorFlags_IsNotArc))
        throw ArchiveFailure(kArchiveErrorCannotOpen);
}

}  // namespace

void OpenArchiveLink(const UString& path, PasswordSource& password, CArchiveLink& link)
{
    RequireArchiveFile(path);
    CObjectVector<COpenType> anyType;
    CIntVector noExclusions;
    const CObjectVector<CProperty> noProperties;
    COpenOptions options;
    options.codecs = &LinkedCodecs();
    options.types = &anyType;
    options.excludedFormats = &noExclusions;
    options.props = &noProperties;  // not set by the constructor
    options.filePath = path;
    OpenCallback callback(password);
    const HRESULT result = link.Open_Strict(options, &callback);
    if (result != S_OK || link.Arcs.IsEmpty())
        throw ArchiveFailure(OpenFailureCode(result, link));
    RequireSoundHeaders(link.Arcs.Back());
}

}  // namespace kf::zov
