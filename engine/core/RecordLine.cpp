#include "engine/core/RecordLine.h"

#include "engine/core/HexText.h"
#include "engine/core/Text.h"

namespace kf {

namespace {

constexpr wchar_t kEscape = L'%';
constexpr wchar_t kByteOrderMark = L'\xFEFF';

// Half of a surrogate pair without its other half.
bool IsLoneSurrogate(std::wstring_view text, size_t at) {
    const wchar_t c = text[at];
    if (IsHighSurrogate(c)) return at + 1 == text.size() || !IsLowSurrogate(text[at + 1]);
    if (IsLowSurrogate(c)) return at == 0 || !IsHighSurrogate(text[at - 1]);
    return false;
}

// What ends a line, what UTF-8 cannot carry, and a NUL, which ends a C string.
bool LineCannotHold(std::wstring_view text, size_t at) {
    const wchar_t c = text[at];
    return c == L'\0' || c == L'\r' || c == L'\n' || IsLoneSurrogate(text, at);
}

bool NeedsEscapes(std::wstring_view text) {
    if (!text.empty() && (text[0] == kRecordLineMark || text[0] == kByteOrderMark)) return true;
    for (size_t at = 0; at < text.size(); ++at)
        if (LineCannotHold(text, at)) return true;
    return false;
}

void AddEscaped(std::wstring& line, wchar_t c) {
    const uint8_t unit[] = {uint8_t(c >> 8), uint8_t(c & 0xFF)};
    line += kEscape;
    line += HexText(unit, sizeof unit);
}

// The unit four hexadecimal digits at At give; -1 when they do not.
long EscapedUnit(std::wstring_view line, size_t at) {
    if (line.size() - at < 4) return -1;
    long unit = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const int digit = HexDigit(line[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

}  // namespace

std::wstring EncodeRecordLine(std::wstring_view text) {
    if (!NeedsEscapes(text)) return std::wstring(text);
    std::wstring line(1, kRecordLineMark);
    line.reserve(text.size() + 1);
    for (size_t at = 0; at < text.size(); ++at) {
        const wchar_t c = text[at];
        if (c == kEscape || c == kByteOrderMark || LineCannotHold(text, at))
            AddEscaped(line, c);
        else
            line += c;
    }
    return line;
}

std::wstring DecodeRecordLine(std::wstring_view line) {
    if (line.empty() || line[0] != kRecordLineMark) return std::wstring(line);
    std::wstring text;
    text.reserve(line.size());
    for (size_t at = 1; at < line.size(); ++at) {
        const long unit = line[at] == kEscape ? EscapedUnit(line, at + 1) : -1;
        if (unit < 0) {
            text += line[at];
        } else {
            text += static_cast<wchar_t>(unit);
            at += 4;
        }
    }
    // An older build wrote every value as it stood, one that began with
    // the mark too: a line this encoder would not have written is such a
    // value.
    if (EncodeRecordLine(text) != line) return std::wstring(line);
    return text;
}

}  // namespace kf
