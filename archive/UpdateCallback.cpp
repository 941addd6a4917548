#include "archive/UpdateCallback.h"

#include "archive/ArchiveErrors.h"

namespace kf::zov {

UpdateCallback::UpdateCallback(PasswordSource& password, ArchiveProgressCallback progress,
                               ArchiveQueryCallback query)
    : OpenCallback(password), password_(password), progress_(progress), query_(query)
{
}

HRESULT UpdateCallback::ScanError(const FString&, DWORD systemError)
{
    return AskAboutUnreadable(systemError, S_OK);
}

HRESULT UpdateCallback::OpenFileError(const FString&, DWORD systemError)
{
    return AskAboutUnreadable(systemError, S_FALSE);  // S_FALSE: 7-Zip leaves the file out
}

// A file that broke off while being read cannot be left out any more.
HRESULT UpdateCallback::ReadingFileError(const FString&, DWORD systemError)
{
    Fail(kArchiveErrorCannotRead);
    return HRESULT_FROM_WIN32(systemError);
}

// Without a query callback an unreadable file fails the request.
HRESULT UpdateCallback::AskAboutUnreadable(DWORD systemError, HRESULT skip)
{
    if (query_) {
        std::lock_guard guard(queryLock_);
        if (query_(kQueryUnreadableFile, static_cast<int32_t>(systemError)) != 0)
            return skip;
    }
    Fail(kArchiveErrorCannotRead);
    return E_ABORT;
}

HRESULT UpdateCallback::SetTotal(UInt64 size)
{
    progress_.SetTotal(size);
    return S_OK;
}

HRESULT UpdateCallback::SetCompleted(const UInt64* completeValue)
{
    return completeValue ? progress_.SetDone(*completeValue) : CheckBreak();
}

HRESULT UpdateCallback::GetStream(const wchar_t* name, bool, bool, UInt32)
{
    return progress_.StartItem(name);
}

// Members carried over from an existing archive that fail to decode.
HRESULT UpdateCallback::ReportExtractResult(Int32 result, Int32 encrypted, const wchar_t*)
{
    if (result != NArchive::NExtract::NOperationResult::kOK)
        Fail(encrypted ? kArchiveErrorWrongPassword : kArchiveErrorDataError);
    return S_OK;
}

HRESULT UpdateCallback::CryptoGetTextPassword2(Int32* passwordIsDefined, BSTR* password)
{
    *passwordIsDefined = password_.Get().IsEmpty() ? 0 : 1;
    return password_.GetBstr(password);
}

HRESULT UpdateCallback::OpenResult(const CCodecs*, const CArchiveLink& link, const wchar_t*, HRESULT result)
{
    if (result != S_OK)
        Fail(OpenFailureCode(result, link));
    return S_OK;
}

void UpdateCallback::Fail(uint32_t code)
{
    uint32_t none = kArchiveErrorNone;
    failure_.compare_exchange_strong(none, code);
}

}  // namespace kf::zov
