#include "workers/MediaCheck.h"

#include "engine/FileDigest.h"
#include "engine/Text.h"
#include "engine/TraceLog.h"
#include "workers/SignatureCheck.h"

namespace kf {

bool CheckMediaFile(const std::wstring& path, const TMediaExpectation& expected, std::wstring& reason) {
    if (!expected.Digest.empty() && !SameText(FileSha256(path), expected.Digest)) {
        reason = L"its digest is not the one the setup records";
        return false;
    }
    std::wstring signer;
    const bool signedFile = GetFileSigner(path, signer);
    if (!expected.Signer.empty() && !(signedFile && signer == expected.Signer)) {
        reason = L"it is not signed by " + expected.Signer;
        return false;
    }
    // A matching digest authenticates the file by itself.
    if (signedFile && (expected.Digest.empty() || !expected.Signer.empty()) && !VerifyFileTrust(path)) {
        reason = L"the signature by " + signer + L" is not trusted";
        return false;
    }
    if (expected.Digest.empty() && !signedFile)
        AppendLogLine(L"      Unauthenticated download (no digest recorded, not signed): " + path);
    return true;
}

}  // namespace kf
