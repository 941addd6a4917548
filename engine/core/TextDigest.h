#pragma once
// MD5 digests (RFC 1321) of texts, as lower-case hexadecimal; HMAC-MD5
// (RFC 2104) and MD4 (RFC 1320) for the authentication code.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

enum class TextEncoding { Ascii, Ansi, Utf8, Utf16LE };

std::array<uint8_t, 16> Md5Digest(std::string_view bytes);
std::array<uint8_t, 16> HmacMd5(std::string_view key, std::string_view message);
std::array<uint8_t, 16> Md4Digest(std::string_view bytes);

// The text is hashed in Encoding's bytes; plain ASCII by default, where
// characters above U+007F hash as "?".
std::wstring Md5HexOfText(std::wstring_view text, TextEncoding encoding = TextEncoding::Ascii);

}  // namespace kf
