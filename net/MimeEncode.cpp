#include "net/MimeEncode.h"

#include "engine/core/Text.h"

namespace kf {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

char SixBitChar(int mode, unsigned value) {
    if (mode == 0) return value == 0 ? '`' : static_cast<char>(value + 32);
    if (mode == 1 || mode == 2) return kBase64[value];
    return static_cast<char>(value);
}

}  // namespace

std::string EncodeBlock(int mode, std::string_view data) {
    std::string out;
    if (mode == 0) out += SixBitChar(0, static_cast<unsigned>(data.size() & 63));
    out.reserve(out.size() + (data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        unsigned group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
        for (int shift = 18; shift >= 0; shift -= 6) out += SixBitChar(mode, (group >> shift) & 63);
    }
    if (mode == 1 || mode == 2) {
        const size_t missing = (3 - data.size() % 3) % 3;  // bytes the last group was filled up with
        out.replace(out.size() - missing, missing, missing, '=');
    }
    return out;
}

std::string EncodeText(int mode, std::wstring_view text) { return EncodeBlock(mode, WideToAnsi(text)); }

}  // namespace kf
