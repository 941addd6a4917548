#include "archive/PasswordSource.h"

#include <vector>

namespace kf::zov {

PasswordSource::PasswordSource(const wchar_t* password, ArchivePasswordCallback callback)
    : callback_(callback), known_(password && *password)
{
    if (known_)
        password_ = password;
}

const UString& PasswordSource::Get()
{
    if (known_)
        return password_;
    known_ = true;
    if (!callback_)
        return password_;
    std::vector<wchar_t> buffer(kArchivePasswordChars, L'\0');
    if (callback_(buffer.data())) {
        buffer.back() = L'\0';  // a callback that filled the whole buffer stays bounded
        password_ = buffer.data();
    }
    SecureZeroMemory(buffer.data(), buffer.size() * sizeof(wchar_t));
    return password_;
}

HRESULT PasswordSource::GetBstr(BSTR* password)
{
    return StringToBstr(Get(), password);
}

}  // namespace kf::zov
