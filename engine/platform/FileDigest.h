#pragma once
// The SHA-256 digest of a file's bytes (or of bytes in memory), through the
// system's cryptography.
#include <string>

namespace kf {

// Lower-case hexadecimal; empty when the file cannot be read or hashed.
std::wstring FileSha256(const std::wstring& path);
// The same for bytes in memory.
std::wstring BytesSha256(const void* data, unsigned long size);

}  // namespace kf
