#pragma once
// Text as the bytes of a Unicode file, built here apart from the engine's
// own conversions: a byte-order mark, then code units of two bytes (a
// character past U+FFFF as its surrogate pair) or four, in either byte order.
#include <cstdint>
#include <string>
#include <string_view>

namespace kf::test {

enum class TUnicodeForm { Utf16Le, Utf16Be, Utf32Le, Utf32Be };

inline std::string UnicodeBytes(std::u32string_view text, TUnicodeForm form) {
    const int width = form == TUnicodeForm::Utf32Le || form == TUnicodeForm::Utf32Be ? 4 : 2;
    const bool bigEndian = form == TUnicodeForm::Utf16Be || form == TUnicodeForm::Utf32Be;
    std::string bytes;
    auto put = [&](uint32_t unit) {
        for (int i = 0; i < width; ++i) bytes += static_cast<char>(unit >> (8 * (bigEndian ? width - 1 - i : i)));
    };
    put(0xFEFF);
    for (char32_t c : text) {
        if (width == 2 && c > 0xFFFF) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return bytes;
}

}  // namespace kf::test
