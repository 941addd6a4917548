#pragma once
// The password of one request: the text passed with it, or else the
// caller's password callback, asked at most once.
#include "archive/SevenZip.h"
#include "archive/ZovLib.h"

namespace kf::zov {

class PasswordSource {
public:
    PasswordSource(const wchar_t* password, ArchivePasswordCallback callback);

    // The password, empty when there is none (7-Zip then fails to decode
    // and reports a wrong password).
    const UString& Get();
    // For 7-Zip's password interfaces: a BSTR copy of Get().
    HRESULT GetBstr(BSTR* password);

private:
    UString password_;
    ArchivePasswordCallback callback_;
    bool known_;
};

}  // namespace kf::zov
