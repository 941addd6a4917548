#pragma once
// Whether a web media block archive may be used. Something must
// authenticate it: the digest the compiled script records for the block,
// when it records one, must match the file; the signer the build pins (the
// SHA-256 thumbprint of its certificate) must have signed it, with a
// signature Windows trusts. A file that nothing
// authenticates (no digest recorded, no signer named) is refused, from
// whatever mirror it came.
#include <string>

namespace kf {

struct TMediaExpectation {
    std::wstring Digest;  // SHA-256, hexadecimal; empty when none is recorded
    std::wstring Signer;  // the signer's pin (SignatureCheck.h); empty when the build names none
};

// True when the file may be used; otherwise Reason tells why not.
bool CheckMediaFile(const std::wstring& path, const TMediaExpectation& expected, std::wstring& reason);

}  // namespace kf
