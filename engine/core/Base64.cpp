#include "engine/core/Base64.h"

#include <algorithm>
#include <cstdint>

namespace kf {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (n > 1) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (n > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
        for (size_t k = 0; k < 4; ++k) text += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

std::string Base64DecodeBytes(std::string_view text) {
    std::string bytes;
    uint32_t group = 0;
    int count = 0;
    auto flush = [&] {
        for (int k = 0; k < count - 1; ++k) bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
        group = 0;
        count = 0;
    };
    for (char c : text) {
        if (c == '=') {
            group <<= 6 * (4 - count);
            flush();
            continue;
        }
        int value = Base64Value(c);
        if (value < 0) continue;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++count == 4) flush();
    }
    if (count > 0) {
        group <<= 6 * (4 - count);
        flush();
    }
    return bytes;
}

}  // namespace kf
