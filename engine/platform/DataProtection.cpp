#include "engine/platform/DataProtection.h"

#include "engine/core/Base64.h"
#include "engine/core/Text.h"

#include <windows.h>
#include <wincrypt.h>

namespace kf {

std::optional<std::wstring> SealForUser(std::wstring_view text) {
    DATA_BLOB plain{static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                    reinterpret_cast<BYTE*>(const_cast<wchar_t*>(text.data()))};
    DATA_BLOB sealed{};
    if (!CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed))
        return std::nullopt;
    const std::string encoded = Base64Encode({reinterpret_cast<const char*>(sealed.pbData), sealed.cbData});
    LocalFree(sealed.pbData);
    return std::wstring(encoded.begin(), encoded.end());
}

std::optional<std::wstring> OpenSealed(std::wstring_view sealed) {
    std::string bytes = Base64DecodeBytes(WideToUtf8(sealed));
    if (bytes.empty()) return std::nullopt;
    DATA_BLOB blob{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
    DATA_BLOB plain{};
    if (!CryptUnprotectData(&blob, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain))
        return std::nullopt;
    std::wstring text(reinterpret_cast<const wchar_t*>(plain.pbData), plain.cbData / sizeof(wchar_t));
    SecureZeroMemory(plain.pbData, plain.cbData);
    LocalFree(plain.pbData);
    return text;
}

}  // namespace kf
