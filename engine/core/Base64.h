#pragma once
// Base64 with the standard alphabet: the engine's one encoder and decoder
// (HTTP authentication, NTLM messages, data: images).
#include <string>
#include <string_view>

namespace kf {

// Base64 with "=" padding and no line breaks.
std::string Base64Encode(std::string_view bytes);
// The bytes of Text; characters outside the alphabet (line breaks, blanks)
// are skipped and "=" ends a group early.
std::string Base64DecodeBytes(std::string_view text);

}  // namespace kf
