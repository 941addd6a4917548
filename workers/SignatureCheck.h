#pragma once
// Authenticode checks of a file: whether Windows trusts its signature, and
// which signer its one embedded certificate names.
#include <windows.h>

#include <string>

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
// Both: the file is trusted and signed by Signer.
bool IsFileSignedBy(const std::wstring& file, const std::wstring& signer);

// The trust call behind VerifyFileTrust; the default is wintrust's.
using TWinVerifyTrustCall = LONG(WINAPI*)(HWND window, GUID* action, void* data);
// Replaces the trust call (tests); null restores the real one.
void SetWinVerifyTrustCall(TWinVerifyTrustCall call);

}  // namespace kf
