#pragma once
// Hexadecimal text of bytes and the value of its digits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kf {

// The value of one hexadecimal digit, either case; -1 for any other character.
inline int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Two digits a byte, upper case unless asked for lower.
inline std::wstring HexText(const uint8_t* data, size_t size, bool lowerCase = false) {
    const wchar_t* digits = lowerCase ? L"0123456789abcdef" : L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

}  // namespace kf
