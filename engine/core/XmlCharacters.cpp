#include "engine/core/XmlCharacters.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"

namespace kf {

namespace {

wchar_t HexDigit(unsigned value) { return L"0123456789ABCDEF"[value & 15]; }

}  // namespace

bool IsXmlCodePoint(char32_t ch) {
    if (ch < 0x20) return ch == 0x09 || ch == 0x0A || ch == 0x0D;
    if (ch < 0xD800) return true;
    if (ch < 0xE000) return false;
    if (ch < 0x10000) return ch != 0xFFFE && ch != 0xFFFF;
    return ch <= 0x10FFFF;
}

char32_t CodePointAt(std::wstring_view text, size_t i, size_t& units) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        units = 2;
        return 0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    units = 1;
    return text[i];
}

std::wstring XmlCharacterReference(char32_t ch) {
    std::wstring digits;
    do {
        digits.insert(digits.begin(), HexDigit(ch));
        ch >>= 4;
    } while (ch);
    return L"&#x" + digits + L";";
}

// A reader reads a literal CR as LF, and an attribute value's literal TAB
// and LF as a space: they are written as references, so that they read
// back as themselves. Text's LF is the file's CR LF.
const wchar_t* XmlEscapedAs(wchar_t ch, TXmlEscaping escaping) {
    const bool attribute = escaping == TXmlEscaping::AttributeValue;
    switch (ch) {
    case L'"': return L"&quot;";
    case L'&': return L"&amp;";
    case L'\'': return L"&apos;";
    case L'<': return L"&lt;";
    case L'>': return L"&gt;";
    case L'\r': return L"&#13;";
    case L'\n': return attribute ? L"&#10;" : L"\r\n";
    case L'\t': return attribute ? L"&#9;" : nullptr;
    default: return nullptr;
    }
}

void RequireXmlCodePoint(char32_t ch) {
    if (!IsXmlCodePoint(ch))
        throw EEngineError(L"The character " + XmlCharacterReference(ch) + L" cannot be written in an XML document.");
}

std::wstring XmlEscaped(std::wstring_view text, TXmlEscaping escaping) {
    std::wstring out;
    for (size_t i = 0, units; i < text.size(); i += units) {
        RequireXmlCodePoint(CodePointAt(text, i, units));
        if (const wchar_t* written = XmlEscapedAs(text[i], escaping))
            out += written;
        else
            out += text.substr(i, units);
    }
    return out;
}

}  // namespace kf
