#pragma once
// The SHA-256 digest of a file's bytes, through the system's cryptography.
#include <string>

namespace kf {

// Lower-case hexadecimal; empty when the file cannot be read or hashed.
std::wstring FileSha256(const std::wstring& path);

}  // namespace kf
