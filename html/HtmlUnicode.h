#pragma once
// UTF-8 sequences and characters above U+FFFF, shared by the buffer's
// decoding, %-escapes and character references.
#include <cstdint>
#include <string>

namespace kf {

inline bool IsUtf8Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The bytes of the sequence Lead starts; 0 for a byte that starts none
// (a continuation byte, C0, C1, F5 and above).
inline int Utf8SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The value bits of a lead byte of a sequence of Length bytes.
inline char32_t Utf8LeadBits(uint8_t lead, int length) { return length == 1 ? lead : lead & (0x7Fu >> length); }

// A sequence of Length bytes decoded to Value is a character: no overlong
// form, no encoded surrogate, nothing above U+10FFFF.
inline bool IsWellFormedUtf8(char32_t value, int length) {
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    return length >= 1 && length <= 4 && value >= kMinimum[length] && value <= 0x10FFFF &&
           (value < 0xD800 || value > 0xDFFF);
}

// Code as UTF-16: a surrogate pair above U+FFFF; U+FFFD for 0, a lone
// surrogate or a value beyond U+10FFFF.
inline void AppendCodePoint(std::wstring& out, char32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x10000) {
        out += static_cast<wchar_t>(code);
        return;
    }
    code -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (code >> 10));
    out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
}

}  // namespace kf
