#include "workers/SignatureCheck.h"

#include "engine/core/UniqueHandle.h"
#include "engine/platform/FileDigest.h"

#include <imagehlp.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cwctype>
#include <vector>

namespace kf {

namespace {

TWinVerifyTrustCall& TrustCall() {
    static TWinVerifyTrustCall call = WinVerifyTrust;
    return call;
}

// The signer certificate of the signed message in Data.
PCCERT_CONTEXT VerifiedSigner(const BYTE* data, DWORD size) {
    CRYPT_VERIFY_MESSAGE_PARA para{};
    para.cbSize = sizeof para;
    para.dwMsgAndCertEncodingType = PKCS_7_ASN_ENCODING | X509_ASN_ENCODING;
    PCCERT_CONTEXT signer = nullptr;
    if (!CryptVerifyMessageSignature(&para, 0, data, size, nullptr, nullptr, &signer)) return nullptr;
    return signer;
}

std::wstring SimpleDisplayName(PCCERT_CONTEXT certificate) {
    DWORD length = CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    if (length <= 1) return {};
    std::wstring name(length, L'\0');
    CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length);
    name.resize(length - 1);
    return name;
}

// The verified signer certificate of the file's one embedded signature;
// null otherwise. The caller frees it.
PCCERT_CONTEXT FileSignerCertificate(const std::wstring& file) {
    UniqueHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return nullptr;
    DWORD count = 0;
    if (!ImageEnumerateCertificates(handle.Get(), CERT_SECTION_TYPE_ANY, &count, nullptr, 0) || count != 1)
        return nullptr;
    WIN_CERTIFICATE header{};
    header.wRevision = WIN_CERT_REVISION_1_0;
    if (!ImageGetCertificateHeader(handle.Get(), 0, &header) || header.dwLength <= offsetof(WIN_CERTIFICATE, bCertificate))
        return nullptr;
    std::vector<BYTE> buffer(header.dwLength + 12);
    auto* certificate = reinterpret_cast<WIN_CERTIFICATE*>(buffer.data());
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!ImageGetCertificateData(handle.Get(), 0, certificate, &size)) return nullptr;
    DWORD dataSize = header.dwLength - offsetof(WIN_CERTIFICATE, bCertificate);
    return VerifiedSigner(certificate->bCertificate, dataSize);
}

}  // namespace

bool GetFileSigner(const std::wstring& file, std::wstring& signer) {
    PCCERT_CONTEXT context = FileSignerCertificate(file);
    if (!context) return false;
    signer = SimpleDisplayName(context);
    CertFreeCertificateContext(context);
    return true;
}

std::wstring SignerPin(std::wstring_view text) {
    std::wstring pin;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L':' && i % 3 == 2) continue;
        if (!iswxdigit(c)) return {};
        pin += static_cast<wchar_t>(towlower(c));
    }
    return pin.size() == 64 ? pin : std::wstring();
}

std::wstring FileSignerPin(const std::wstring& file) {
    PCCERT_CONTEXT context = FileSignerCertificate(file);
    if (!context) return {};
    std::wstring pin = BytesSha256(context->pbCertEncoded, context->cbCertEncoded);
    CertFreeCertificateContext(context);
    return pin;
}

bool VerifyFileTrust(const std::wstring& file) {
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    return TrustCall()(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data) == 0;
}

bool CheckFileSigner(const std::wstring& file, const std::wstring& signer) {
    std::wstring name;
    return GetFileSigner(file, name) && name == signer;
}

bool IsFileSignedBy(const std::wstring& file, const std::wstring& pin) {
    const std::wstring wanted = SignerPin(pin);
    return !wanted.empty() && FileSignerPin(file) == wanted && VerifyFileTrust(file);
}

void SetWinVerifyTrustCall(TWinVerifyTrustCall call) { TrustCall() = call ? call : WinVerifyTrust; }

}  // namespace kf
