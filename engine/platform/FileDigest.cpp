#include "engine/platform/FileDigest.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

#include "engine/core/HexText.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"

namespace kf {

namespace {

class TCryptHash {
public:
    TCryptHash() {
        if (CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
            CryptCreateHash(provider_, CALG_SHA_256, 0, 0, &hash_);
    }
    ~TCryptHash() {
        if (hash_) CryptDestroyHash(hash_);
        if (provider_) CryptReleaseContext(provider_, 0);
    }
    TCryptHash(const TCryptHash&) = delete;
    TCryptHash& operator=(const TCryptHash&) = delete;

    bool Valid() const { return hash_ != 0; }
    bool Add(const uint8_t* data, DWORD size) { return CryptHashData(hash_, data, size, 0) != FALSE; }
    std::wstring HexValue() const {
        uint8_t value[32];
        DWORD size = sizeof value;
        if (!CryptGetHashParam(hash_, HP_HASHVAL, value, &size, 0) || size != sizeof value) return L"";
        return HexText(value, size, true);
    }

private:
    HCRYPTPROV provider_ = 0;
    HCRYPTHASH hash_ = 0;
};

}  // namespace

std::wstring FileSha256(const std::wstring& path) {
    UniqueHandle file(CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    TCryptHash hash;
    if (!file || !hash.Valid()) return L"";
    std::vector<uint8_t> buffer(1 << 16);
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
        if (read == 0) return hash.HexValue();
        if (!hash.Add(buffer.data(), read)) return L"";
    }
    return L"";
}

std::wstring BytesSha256(const void* data, unsigned long size) {
    TCryptHash hash;
    if (!hash.Valid() || !hash.Add(static_cast<const uint8_t*>(data), size)) return L"";
    return hash.HexValue();
}

}  // namespace kf
