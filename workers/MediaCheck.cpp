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
    std::wstring signer;
    if (!GetFileSigner(path, signer) || signer != expected.Signer) {
        reason = L"it is not signed by " + expected.Signer;
        return false;
    }
    if (!VerifyFileTrust(path)) {
        reason = L"the signature by " + signer + L" is not trusted";
        return false;
    }
    return true;
}

}  // namespace kf
