#include "workers/MediaCheck.h"

#include "engine/core/Text.h"
#include "engine/platform/FileDigest.h"
#include "workers/SignatureCheck.h"

namespace kf {

bool CheckMediaFile(const std::wstring& path, const TMediaExpectation& expected, std::wstring& reason) {
    if (expected.Digest.empty() && expected.Signer.empty()) {
        reason = L"nothing authenticates it (the setup records no digest for it and names no signer)";
        return false;
    }
    if (!expected.Digest.empty() && !SameText(FileSha256(path), expected.Digest)) {
        reason = L"its digest is not the one the setup records";
        return false;
    }
    if (expected.Signer.empty()) return true;
    const std::wstring pin = SignerPin(expected.Signer);
    // A signer named by its display name alone (an older build) proves
    // nothing: any certificate may carry that name. The digest then decides.
    if (pin.empty()) {
        if (!expected.Digest.empty()) return true;
        reason = L"the setup names its signer by name alone (" + expected.Signer + L"), which any certificate may carry";
        return false;
    }
    if (FileSignerPin(path) != pin) {
        reason = L"it is not signed with the certificate " + pin;
        return false;
    }
    if (!VerifyFileTrust(path)) {
        reason = L"the signature with the certificate " + pin + L" is not trusted";
        return false;
    }
    return true;
}

}  // namespace kf
