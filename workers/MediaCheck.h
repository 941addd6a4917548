#pragma once
// Whether a web media block archive may be used: the digest the compiled
// script records for the block, when it records one, must match the file;
// a signer the build names must have signed it, with a signature Windows
// trusts; without a digest, a signed file must pass the trust test. A file
// that nothing authenticates is accepted and written to the trace.
#include <string>

namespace kf {

struct TMediaExpectation {
    std::wstring Digest;  // SHA-256, hexadecimal; empty when none is recorded
    std::wstring Signer;  // empty when the build names none
};

// True when the file may be used; otherwise Reason tells why not.
bool CheckMediaFile(const std::wstring& path, const TMediaExpectation& expected, std::wstring& reason);

}  // namespace kf
