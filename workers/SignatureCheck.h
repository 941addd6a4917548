#pragma once
// Authenticode checks of a file: whether Windows trusts its signature, and
// which signer its one embedded certificate names (by display name, and by
// the thumbprint that a build pins).
#include <windows.h>

#include <string>
#include <string_view>

namespace kf {

// True when WinVerifyTrust accepts the file (generic verify action, no user
// interface, revocation checked along the whole chain).
bool VerifyFileTrust(const std::wstring& file);
// True when the file holds exactly one embedded certificate whose signature
// verifies and whose signer's simple display name equals Signer exactly.
bool CheckFileSigner(const std::wstring& file, const std::wstring& signer);
// The simple display name of the signer of the file's one embedded
// certificate whose signature verifies; false (Signer unchanged) otherwise.
bool GetFileSigner(const std::wstring& file, std::wstring& signer);

// A build pins the signer it trusts by the SHA-256 thumbprint of the
// signer's certificate: a display name can be carried by any certificate
// that someone else obtained. The pin is 64 hexadecimal digits, in either
// case, optionally in pairs separated by colons; empty when Text is no pin.
std::wstring SignerPin(std::wstring_view text);
// The pin of the signer certificate of the file's one embedded signature
// that verifies; empty otherwise.
std::wstring FileSignerPin(const std::wstring& file);
// The file is trusted and signed with the certificate Pin names; false when
// Pin is no pin.
bool IsFileSignedBy(const std::wstring& file, const std::wstring& pin);

// The trust call behind VerifyFileTrust; the default is wintrust's.
using TWinVerifyTrustCall = LONG(WINAPI*)(HWND window, GUID* action, void* data);
// Replaces the trust call (tests); null restores the real one.
void SetWinVerifyTrustCall(TWinVerifyTrustCall call);

}  // namespace kf
