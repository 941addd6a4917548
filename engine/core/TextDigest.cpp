#include "engine/core/TextDigest.h"

#include <bit>

#include "engine/core/HexText.h"
#include "engine/core/Text.h"

namespace kf {

namespace {

// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void ProcessBlock(uint32_t state[4], const uint8_t* block) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int word;
        switch (i / 16) {
            case 0: f = (b & c) | (~b & d); word = i; break;
            case 1: f = (d & b) | (~d & c); word = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; word = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); word = (7 * i) % 16; break;
        }
        uint32_t rotated = std::rotl(a + f + kSine[i] + LoadLe32(block + 4 * word), kShift[i]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// The message, a 1 bit, zeros to 56 mod 64 bytes, and the bit length.
std::string PaddedMessage(std::string_view bytes) {
    std::string padded(bytes);
    padded.push_back('\x80');
    padded.append((120 - padded.size() % 64) % 64, '\0');
    uint64_t bits = uint64_t(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i) padded.push_back(static_cast<char>(bits >> (8 * i)));
    return padded;
}

std::string EncodeText(std::wstring_view text, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ansi: return WideToAnsi(text);
        case TextEncoding::Utf8: return WideToUtf8(text);
        case TextEncoding::Utf16LE: return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        case TextEncoding::Ascii: break;
    }
    return WideToAscii(text);
}

}  // namespace

std::array<uint8_t, 16> Md5Digest(std::string_view bytes) {
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::string padded = PaddedMessage(bytes);
    for (size_t offset = 0; offset < padded.size(); offset += 64)
        ProcessBlock(state, reinterpret_cast<const uint8_t*>(padded.data()) + offset);
    std::array<uint8_t, 16> digest{};
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
    return digest;
}

std::array<uint8_t, 16> HmacMd5(std::string_view key, std::string_view message) {
    std::string block(64, '\0');
    if (key.size() > 64) {
        auto digest = Md5Digest(key);
        std::copy(digest.begin(), digest.end(), block.begin());
    } else {
        std::copy(key.begin(), key.end(), block.begin());
    }
    std::string inner(block), outer(block);
    for (size_t i = 0; i < 64; ++i) {
        inner[i] = static_cast<char>(inner[i] ^ 0x36);
        outer[i] = static_cast<char>(outer[i] ^ 0x5c);
    }
    auto innerDigest = Md5Digest(inner + std::string(message));
    return Md5Digest(outer + std::string(innerDigest.begin(), innerDigest.end()));
}

namespace {

void Md4Block(uint32_t state[4], const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLe32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    auto f = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); };
    auto g = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); };
    auto h = [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; };
    static constexpr int kRound1[4] = {3, 7, 11, 19}, kRound2[4] = {3, 5, 9, 13}, kRound3[4] = {3, 9, 11, 15};
    static constexpr int kOrder3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    uint32_t* regs[4] = {&a, &d, &c, &b};
    for (int i = 0; i < 16; ++i) {
        uint32_t& r = *regs[i % 4];
        uint32_t& p = *regs[(i + 1) % 4];
        uint32_t& q = *regs[(i + 2) % 4];
        uint32_t& s = *regs[(i + 3) % 4];
        r = std::rotl(r + f(s, q, p) + x[i], kRound1[i % 4]);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t& r = *regs[i % 4];
        uint32_t& p = *regs[(i + 1) % 4];
        uint32_t& q = *regs[(i + 2) % 4];
        uint32_t& s = *regs[(i + 3) % 4];
        r = std::rotl(r + g(s, q, p) + x[(i % 4) * 4 + i / 4] + 0x5A827999u, kRound2[i % 4]);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t& r = *regs[i % 4];
        uint32_t& p = *regs[(i + 1) % 4];
        uint32_t& q = *regs[(i + 2) % 4];
        uint32_t& s = *regs[(i + 3) % 4];
        r = std::rotl(r + h(s, q, p) + x[kOrder3[i]] + 0x6ED9EBA1u, kRound3[i % 4]);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

std::array<uint8_t, 16> Md4Digest(std::string_view bytes) {
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::string padded = PaddedMessage(bytes);
    for (size_t offset = 0; offset < padded.size(); offset += 64)
        Md4Block(state, reinterpret_cast<const uint8_t*>(padded.data()) + offset);
    std::array<uint8_t, 16> digest{};
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
    return digest;
}

std::wstring Md5HexOfText(std::wstring_view text, TextEncoding encoding) {
    const auto digest = Md5Digest(EncodeText(text, encoding));
    return HexText(digest.data(), digest.size(), true);
}

}  // namespace kf
