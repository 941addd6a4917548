#include <gtest/gtest.h>

#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#include <string>

#include "engine/core/Text.h"
#include "engine/platform/FileDigest.h"
#include "workers/SignatureCheck.h"

namespace kf {
namespace {

std::wstring Plugin(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\plugins\\" + name; }

// What the trust check handed to the system.
struct TTrustRequest {
    HWND Window = nullptr;
    GUID Action{};
    WINTRUST_DATA Data{};
    WINTRUST_FILE_INFO File{};
    std::wstring Path;
    LONG Answer = 0;
};
TTrustRequest recorded;

LONG WINAPI RecordingTrustCall(HWND window, GUID* action, void* data) {
    recorded.Window = window;
    recorded.Action = *action;
    recorded.Data = *static_cast<WINTRUST_DATA*>(data);
    recorded.File = *recorded.Data.pFile;
    recorded.Path = recorded.File.pcwszFilePath;
    return recorded.Answer;
}

TEST(SignatureCheck, TrustIsAskedWithoutInterfaceAndWithRevocationAlongTheChain) {
    SetWinVerifyTrustCall(RecordingTrustCall);
    recorded.Answer = 0;
    EXPECT_TRUE(VerifyFileTrust(L"C:\\setup\\tool.dll"));
    recorded.Answer = static_cast<LONG>(TRUST_E_NOSIGNATURE);
    EXPECT_FALSE(VerifyFileTrust(L"C:\\setup\\tool.dll"));
    SetWinVerifyTrustCall(nullptr);

    GUID generic = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    EXPECT_EQ(recorded.Window, static_cast<HWND>(INVALID_HANDLE_VALUE));
    EXPECT_TRUE(IsEqualGUID(recorded.Action, generic));
    EXPECT_EQ(recorded.Data.cbStruct, sizeof(WINTRUST_DATA));
    EXPECT_EQ(recorded.Data.dwUIChoice, static_cast<DWORD>(WTD_UI_NONE));
    EXPECT_EQ(recorded.Data.fdwRevocationChecks, static_cast<DWORD>(WTD_REVOKE_WHOLECHAIN));
    EXPECT_EQ(recorded.Data.dwUnionChoice, static_cast<DWORD>(WTD_CHOICE_FILE));
    EXPECT_EQ(recorded.Data.dwProvFlags, static_cast<DWORD>(WTD_REVOCATION_CHECK_CHAIN));
    EXPECT_EQ(recorded.Data.dwStateAction, 0u);
    EXPECT_EQ(recorded.File.cbStruct, sizeof(WINTRUST_FILE_INFO));
    EXPECT_EQ(recorded.File.hFile, nullptr);
    EXPECT_EQ(recorded.Path, L"C:\\setup\\tool.dll");
}

LONG WINAPI TrustingCall(HWND, GUID*, void*) { return 0; }
LONG WINAPI DistrustingCall(HWND, GUID*, void*) { return LONG(TRUST_E_NOSIGNATURE); }

// The thumbprint a build pins for the test certificate.
std::wstring TestSignerPin() { return FileSha256(std::wstring(KF_BUILT_FIXTURES) + L"\\signing\\cert.der"); }

// The system's answers for an unsigned library and a missing file.
TEST(SignatureCheck, UnsignedAndMissingFilesAreNeitherTrustedNorSigned) {
    for (const std::wstring& file : {Plugin(L"wide.dll"), Plugin(L"missing.dll")}) {
        EXPECT_FALSE(VerifyFileTrust(file)) << file;
        EXPECT_FALSE(CheckFileSigner(file, L"Kestrel Test Signer")) << file;
        EXPECT_EQ(FileSignerPin(file), L"") << file;
        EXPECT_FALSE(IsFileSignedBy(file, TestSignerPin())) << file;
    }
}

// A library signed with a self-signed test certificate: its one certificate
// names the signer, compared exactly. (Whether the system trusts such a
// signature is its own business: Windows does not, Wine does.)
TEST(SignatureCheck, SignerIsReadFromTheOneEmbeddedCertificate) {
    EXPECT_TRUE(CheckFileSigner(Plugin(L"signed.dll"), L"Kestrel Test Signer"));
    EXPECT_FALSE(CheckFileSigner(Plugin(L"signed.dll"), L"kestrel test signer"));
    EXPECT_FALSE(CheckFileSigner(Plugin(L"signed.dll"), L"Kestrel Test"));
}

// A build pins its signer by the certificate's thumbprint, which nobody else
// can choose: the display name, which anyone's certificate may carry, is no
// pin at all.
TEST(SignatureCheck, TheSignerIsPinnedByItsCertificatesThumbprint) {
    const std::wstring pin = TestSignerPin();
    ASSERT_EQ(pin.size(), 64u);
    EXPECT_EQ(FileSignerPin(Plugin(L"signed.dll")), pin);
    std::wstring colons, other = pin;
    for (size_t i = 0; i < pin.size(); i += 2) colons += (i ? L":" : L"") + UpperCase(pin.substr(i, 2));
    other[5] = other[5] == L'a' ? L'b' : L'a';
    SetWinVerifyTrustCall(TrustingCall);
    EXPECT_TRUE(IsFileSignedBy(Plugin(L"signed.dll"), pin));
    EXPECT_TRUE(IsFileSignedBy(Plugin(L"signed.dll"), colons));
    for (const std::wstring& wrong : {other, std::wstring(L"Kestrel Test Signer"), pin.substr(1), std::wstring()})
        EXPECT_FALSE(IsFileSignedBy(Plugin(L"signed.dll"), wrong)) << wrong;
    SetWinVerifyTrustCall(DistrustingCall);
    EXPECT_FALSE(IsFileSignedBy(Plugin(L"signed.dll"), pin)) << "the signature must be trusted too";
    SetWinVerifyTrustCall(nullptr);
}

}  // namespace
}  // namespace kf
