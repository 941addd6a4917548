#pragma once
// Opening an archive for reading: the codecs linked into the library, the
// open callback that hands out the request's password, and the mapping of
// an open failure onto the interface's codes.
#include "archive/PasswordSource.h"
#include "archive/SevenZip.h"

namespace kf::zov {

// The formats and codecs linked into the library, loaded once.
CCodecs& LinkedCodecs();

// Answers 7-Zip's questions while an archive is opened.
class OpenCallback : public IOpenCallbackUI {
public:
    explicit OpenCallback(PasswordSource& password) : password_(password) {}

    HRESULT Open_CheckBreak() override { return S_OK; }
    HRESULT Open_SetTotal(const UInt64*, const UInt64*) override { return S_OK; }
    HRESULT Open_SetCompleted(const UInt64*, const UInt64*) override { return S_OK; }
    HRESULT Open_Finished() override { return S_OK; }
    HRESULT Open_CryptoGetTextPassword(BSTR* password) override { return password_.GetBstr(password); }

private:
    PasswordSource& password_;
};

// The code for an archive that did not open with Result.
uint32_t OpenFailureCode(HRESULT result, const CArchiveLink& link);

// Throws ArchiveFailure (archive not found) unless Path names a file.
void RequireArchiveFile(const UString& path);

// Opens Path into Link; throws ArchiveFailure when it is missing, a folder,
// not an archive, needs another password or is damaged.
void OpenArchiveLink(const UString& path, PasswordSource& password, CArchiveLink& link);

}  // namespace kf::zov
